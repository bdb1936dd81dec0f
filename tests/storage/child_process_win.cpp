/*
 * Starts a program as a separate process and keeps its process and thread handles until it is
 * ended. Both constructors go through Start, which returns only after BecameVisible has found the
 * process id in a snapshot and read its image path. End kills the process, waits up to ten seconds
 * and releases both handles.
 */
#include "tests/storage/child_process_win.h"

#include <windows.h>
#include <tlhelp32.h>

#include <stdexcept>

#include "system/wide_win.h"
#include "tests/storage/win_util.h"

namespace wintest {
namespace {

// True once the snapshot lists the process and its image path can be read, so that a "not
// running" answer is about the path and not about a process that is still starting.
bool BecameVisible(DWORD pid) {
  // 500 tries with a pause of 20 ms give the process about ten seconds before the answer is false.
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

}  // namespace

TChild::TChild(const std::string& AExePath) {
  MakeFolder(AExePath.substr(0, AExePath.rfind('\\')));
  if (!::CopyFileW(ToWide(MZ_SLEEPER_EXE).c_str(), ToWide(AExePath).c_str(), FALSE))
    throw std::runtime_error("cannot copy the sleeper to " + AExePath);
  Start(AExePath);
}

TChild::TChild(const std::string& AExePath, TAsItIs) { Start(AExePath); }

void TChild::Start(const std::string& exePath) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  // CreateProcessW may write into the command line, so it needs a buffer of its own. The quotes
  // keep a path with blanks together as one argument.
  std::wstring commandLine = L"\"" + ToWide(exePath) + L"\"";
  if (!::CreateProcessW(ToWide(exePath).c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0,
                        nullptr, nullptr, &startup, &info))
    throw std::runtime_error("cannot start " + exePath);
  FProcess.Reset(info.hProcess);
  FThread.Reset(info.hThread);
  if (!BecameVisible(info.dwProcessId)) throw std::runtime_error("not visible: " + exePath);
}

void TChild::End() {
  // The destructor calls End again after an explicit End; the emptied handle makes that second
  // call do nothing.
  if (!FProcess) return;
  ::TerminateProcess(FProcess.Get(), 0);
  ::WaitForSingleObject(FProcess.Get(), 10000);
  FProcess.Reset();
  FThread.Reset();
}

}  // namespace wintest
