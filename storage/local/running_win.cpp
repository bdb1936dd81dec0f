// The running check walks the process snapshot; only processes named claude.exe are opened.
#include <windows.h>
#include <tlhelp32.h>

#include "storage/local/running.h"
#include "system/handle_win.h"
#include "system/wide_win.h"

namespace {

// Room for 520 characters and the terminating null; for a longer path the query fails.
constexpr DWORD kImagePathBuffer = 521;  // longer image paths do not count

bool IsDesktopClaude(DWORD processId) {
  TKernelHandle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
  if (!process) return false;
  wchar_t path[kImagePathBuffer];
  // Goes in as the buffer's capacity and comes back as the path's length without the terminator.
  DWORD size = kImagePathBuffer;
  if (!::QueryFullProcessImageNameW(process.Get(), 0, path, &size)) return false;
  return !IsCommandLineInstall(FromWide(std::wstring_view(path, size)));
}

}  // namespace

bool IsClaudeRunning() {
  // This call reports failure as INVALID_HANDLE_VALUE where OpenProcess returns null, so the two
  // handles need different tests for emptiness.
  TFileHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return false;
  PROCESSENTRY32W entry{};
  // Process32FirstW fails unless dwSize holds the structure's size.
  entry.dwSize = sizeof entry;
  for (BOOL more = ::Process32FirstW(snapshot.Get(), &entry); more;
       more = ::Process32NextW(snapshot.Get(), &entry)) {
    const std::wstring_view name(entry.szExeFile, ::wcsnlen(entry.szExeFile, MAX_PATH));
    if (IsClaudeExeName(FromWide(name)) && IsDesktopClaude(entry.th32ProcessID)) return true;
  }
  return false;
}
