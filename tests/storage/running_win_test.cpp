// The running check against real processes: a small program copied as claude.exe into folders
// like those of the desktop application and of command-line installations.
#include <windows.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include "system/handle_win.h"
#include "storage/running.h"
#include "tests/storage/win_util.h"
#include "tests/support/testdata.h"

namespace {

std::string SleeperExe() {
  wchar_t self[MAX_PATH];
  const DWORD n = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::string path = FromWide(std::wstring_view(self, n));
  return path.substr(0, path.rfind('\\')) + "\\mz_test_sleeper.exe";
}

// True once the snapshot lists the process and its image path can be read, so that a "not
// running" answer is about the path and not about a process that is still starting.
bool BecameVisible(DWORD pid) {
  for (int attempt = 0; attempt < 500; ++attempt) {
    TFileHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = ::Process32FirstW(snapshot.Get(), &entry); more;
         more = ::Process32NextW(snapshot.Get(), &entry)) {
      if (entry.th32ProcessID != pid) continue;
      TKernelHandle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
      wchar_t path[1024];
      DWORD size = 1024;
      if (process && ::QueryFullProcessImageNameW(process.Get(), 0, path, &size)) return true;
    }
    ::Sleep(20);
  }
  return false;
}

// A copy of the sleeper started under the given path; ended and waited for on destruction.
class TChild {
public:
  explicit TChild(const std::string& exePath) {
    wintest::MakeFolder(exePath.substr(0, exePath.rfind('\\')));
    if (!::CopyFileW(ToWide(SleeperExe()).c_str(), ToWide(exePath).c_str(), FALSE))
      throw std::runtime_error("cannot copy the sleeper to " + exePath);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    std::wstring commandLine = L"\"" + ToWide(exePath) + L"\"";
    if (!::CreateProcessW(ToWide(exePath).c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                          0, nullptr, nullptr, &startup, &info))
      throw std::runtime_error("cannot start " + exePath);
    process_.Reset(info.hProcess);
    thread_.Reset(info.hThread);
    if (!BecameVisible(info.dwProcessId)) throw std::runtime_error("not visible: " + exePath);
  }
  ~TChild() {
    ::TerminateProcess(process_.Get(), 0);
    ::WaitForSingleObject(process_.Get(), 10000);
  }
  TChild(const TChild&) = delete;
  TChild& operator=(const TChild&) = delete;

private:
  TKernelHandle process_;
  TKernelHandle thread_;
};

TEST(Running, NoClaudeProcess) { EXPECT_FALSE(IsClaudeRunning()); }

TEST(Running, DesktopApplicationCounts) {
  testsupport::TempDir temp;
  struct Row {
    const char* name;
    const char* relative;
    bool counts;
  };
  const Row rows[] = {
      {"desktop folder", "\\Program Files\\Claude\\claude.exe", true},
      {"upper-case name", "\\Programme\\Claude\\CLAUDE.EXE", true},
      {"npm", "\\AppData\\Roaming\\npm\\claude.exe", false},
      {"npm package", "\\AppData\\Roaming\\npm\\node_modules\\@anthropic-ai\\x\\claude.exe", false},
      {".local", "\\.local\\bin\\claude.exe", false},
      {"claude-code folder in another case", "\\Tools\\Claude-Code\\claude.exe", false},
      {"other name", "\\Program Files\\Claude\\claude.exe.old", false},
      {"name without extension", "\\Program Files\\Claude\\claude", false},
  };
  for (const auto& row : rows) {
    TChild child(temp.Str() + row.relative);
    EXPECT_EQ(IsClaudeRunning(), row.counts) << row.name;
  }
  EXPECT_FALSE(IsClaudeRunning()) << "every child ended";
}

TEST(Running, ADesktopProcessBesideACommandLineOneCounts) {
  testsupport::TempDir temp;
  {
    TChild cli(temp.Str() + "\\.local\\bin\\claude.exe");
    TChild desktop(temp.Str() + "\\Programs\\Claude\\claude.exe");
    EXPECT_TRUE(IsClaudeRunning());
  }
  {
    TChild desktop(temp.Str() + "\\Programs\\Claude\\claude.exe");
    TChild cli(temp.Str() + "\\.local\\bin\\claude.exe");
    EXPECT_TRUE(IsClaudeRunning());
  }
}

}  // namespace
