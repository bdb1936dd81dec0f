/*
 * Asks Windows for environment variables, full paths, the command line and the temporary folder,
 * and returns them as UTF-8. GetEnv and FullPath repeat their call with a larger buffer until the
 * answer fits.
 */
#include "system/environment.h"

#include <windows.h>
#include <shellapi.h>

#include "system/handle_win.h"
#include "system/wide_win.h"

std::string GetEnv(std::string_view name) {
  const std::wstring wideName = ToWide(name);
  std::wstring value(256, L'\0');
  for (;;) {
    const DWORD n =
        ::GetEnvironmentVariableW(wideName.c_str(), value.data(), static_cast<DWORD>(value.size()));
    // A variable that is set but empty also gives 0, so it reads like one that is not set.
    if (n == 0) return {};
    // On success n leaves out the terminating zero and is below the buffer size: a value of 256
    // units returns 257 and goes round again.
    if (n < value.size()) {
      value.resize(n);
      return FromWide(value);
    }
    value.resize(n);  // n is the size needed, terminating zero included
  }
}

std::string FullPath(std::string_view name) {
  if (name.empty()) return {};
  const std::wstring wide = ToWide(name);
  std::wstring full(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n =
        ::GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (n == 0) return std::string(name);
    if (n < full.size()) {
      full.resize(n);
      return FromWide(full);
    }
    full.resize(n);
  }
}

std::vector<std::string> CommandLineArguments() {
  int count = 0;
  TLocalMemory<wchar_t**> wide(::CommandLineToArgvW(::GetCommandLineW(), &count));
  std::vector<std::string> args;
  if (!wide) return args;
  for (int i = 1; i < count; ++i) args.push_back(FromWide(wide.Get()[i]));
  return args;
}

std::string TemporaryFolder() {
  wchar_t buffer[MAX_PATH + 1];
  const DWORD n = ::GetTempPathW(MAX_PATH + 1, buffer);
  std::string folder = n == 0 || n > MAX_PATH ? std::string("C:\\Windows\\Temp")
                                              : FromWide(std::wstring_view(buffer, n));
  while (folder.size() > 3 && folder.ends_with('\\')) folder.pop_back();
  return folder;
}
