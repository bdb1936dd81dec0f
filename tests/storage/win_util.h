#pragma once
// Helpers for the storage tests under Wine: fixtures written and checked with plain Win32 in
// extended-length form (independent of the helpers under test), the system's own error texts,
// and environment variables set for the duration of one test.
#include <windows.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/text.h"
#include "system/wide_win.h"

namespace wintest {

// The expected tail of a message: the system's text for the code, trailing blanks, line ends
// and full stops removed.
inline std::string SystemText(DWORD code) {
  wchar_t buffer[2048];
  const DWORD n = ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, code, 0, buffer, ARRAYSIZE(buffer), nullptr);
  std::wstring text(buffer, n);
  while (!text.empty() && (text.back() <= 32 || text.back() == L'.')) text.pop_back();
  return FromWide(text);
}

inline std::wstring Long(const std::string& path) { return ToWide("\\\\?\\" + path); }

inline bool Exists(const std::string& path) {
  return ::GetFileAttributesW(Long(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

inline void MakeFolder(const std::string& path) {
  std::string partial;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || (path[i] == '\\' && i > 2)) {
      ::CreateDirectoryW(Long(path.substr(0, i)).c_str(), nullptr);
    }
  }
}

inline void PutFile(const std::string& path, const std::string& bytes) {
  MakeFolder(path.substr(0, path.rfind('\\')));
  HANDLE h = ::CreateFileW(Long(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot create " + path);
  DWORD written = 0;
  ::WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  ::CloseHandle(h);
}

inline std::string GetFile(const std::string& path) {
  HANDLE h = ::CreateFileW(Long(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open " + path);
  std::string bytes;
  char chunk[65536];
  DWORD got = 0;
  while (::ReadFile(h, chunk, sizeof chunk, &got, nullptr) && got > 0) bytes.append(chunk, got);
  ::CloseHandle(h);
  return bytes;
}

inline DWORD Attributes(const std::string& path) {
  return ::GetFileAttributesW(Long(path).c_str());
}

inline bool IsReadOnly(const std::string& path) {
  const DWORD a = Attributes(path);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_READONLY) != 0;
}

// Gives the file the read-only attribute, as Explorer's property page does.
inline void SetReadOnly(const std::string& path) {
  if (!::SetFileAttributesW(Long(path).c_str(), FILE_ATTRIBUTE_READONLY))
    throw std::runtime_error("cannot make read-only " + path);
}

// Removes a folder tree in extended-length form (the temporary folder's own cleanup does not
// reach below 260 characters).
inline void RemoveTree(const std::string& path) {
  WIN32_FIND_DATAW data;
  HANDLE find = ::FindFirstFileW(Long(path + "\\*").c_str(), &data);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::string name = FromWide(data.cFileName);
      if (name == "." || name == "..") continue;
      const std::string child = path + "\\" + name;
      if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(child);
      } else {
        ::SetFileAttributesW(Long(child).c_str(), FILE_ATTRIBUTE_NORMAL);
        ::DeleteFileW(Long(child).c_str());
      }
    } while (::FindNextFileW(find, &data));
    ::FindClose(find);
  }
  ::RemoveDirectoryW(Long(path).c_str());
}

class TTreeCleanup {
public:
  explicit TTreeCleanup(std::string APath) : FPath(std::move(APath)) {}
  ~TTreeCleanup() { RemoveTree(FPath); }
  TTreeCleanup(const TTreeCleanup&) = delete;
  TTreeCleanup& operator=(const TTreeCleanup&) = delete;

private:
  std::string FPath;
};

// Sets environment variables for one scope and puts every one back as it was.
class TEnvGuard {
public:
  TEnvGuard() = default;
  TEnvGuard(const TEnvGuard&) = delete;
  TEnvGuard& operator=(const TEnvGuard&) = delete;
  ~TEnvGuard() {
    for (const auto& [name, old] : FSaved)
      ::SetEnvironmentVariableW(name.c_str(), old.has ? old.value.c_str() : nullptr);
  }
  // A null value removes the variable.
  void Set(const std::string& name, const char* value) {
    const std::wstring wideName = ToWide(name);
    if (!FSaved.contains(wideName)) {
      Saved old;
      const DWORD n = ::GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
      if (n > 0 || ::GetLastError() != ERROR_ENVVAR_NOT_FOUND) {
        old.has = true;
        old.value.resize(n);
        const DWORD got = ::GetEnvironmentVariableW(wideName.c_str(), old.value.data(), n);
        old.value.resize(got);
      }
      FSaved[wideName] = old;
    }
    ::SetEnvironmentVariableW(wideName.c_str(), value ? ToWide(value).c_str() : nullptr);
  }

private:
  struct Saved {
    bool has = false;
    std::wstring value;
  };
  std::map<std::wstring, Saved> FSaved;
};

// The folder for temporary files (TMP and TEMP) made and pointed at folder for env's scope.
inline void UseTemporaryFolder(TEnvGuard& env, const std::string& folder) {
  MakeFolder(folder);
  env.Set("TMP", folder.c_str());
  env.Set("TEMP", folder.c_str());
}

}  // namespace wintest
