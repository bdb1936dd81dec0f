// The floor that the catalogue's scan is measured against: a plain Win32 program that lists the
// folders mappenzug-cli's `list` lists, reads each metadata file whole once and sizes the same
// companion folders, and does nothing else (no JSON, no sessions, no output beyond its counts).
// Under Wine a scan costs per path operation, so the ratio of the two times is what the
// catalogue spends beyond the file system's own work.
// Takes its roots from MAPPENZUG_APPDIR and MAPPENZUG_CONFIGDIR, as the command line does, and
// prints "folders_listed N", "metadata_files N", "metadata_bytes N", "companion_folders N" and
// "companion_bytes N", so that the benchmark can check that both did the same work.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "storage/files/fs.h"
#include "system/handle_win.h"

namespace {

struct TEntry {
  std::wstring Name;
  bool IsFolder = false;
  std::uint64_t Size = 0;
};

struct TCounts {
  std::uint64_t FoldersListed = 0;
  std::uint64_t MetadataFiles = 0;
  std::uint64_t MetadataBytes = 0;
  std::uint64_t CompanionFolders = 0;
  std::uint64_t CompanionBytes = 0;
};

wchar_t AsciiLower(wchar_t c) { return (c >= L'A' && c <= L'Z') ? c - L'A' + L'a' : c; }

std::wstring AsciiLower(std::wstring_view text) {
  std::wstring lower(text);
  for (auto& c : lower) c = AsciiLower(c);
  return lower;
}

// The catalogue's patterns "local_*.json" and "*.jsonl", which ignore ASCII case.
bool HasPrefixAndSuffix(std::wstring_view name, std::wstring_view prefix,
                        std::wstring_view suffix) {
  if (name.size() < prefix.size() + suffix.size()) return false;
  const std::wstring lower = AsciiLower(name);
  return lower.starts_with(prefix) && lower.ends_with(suffix);
}

std::wstring Environment(const wchar_t* name) {
  const DWORD size = ::GetEnvironmentVariableW(name, nullptr, 0);
  if (size == 0) return {};
  std::wstring value(size, L'\0');
  value.resize(::GetEnvironmentVariableW(name, value.data(), size));
  return value;
}

// The command line hands every path to the system in extended-length form; so does the floor,
// so that the two differ in the number of calls only.
std::wstring LongPath(const std::wstring& path) {
  return path.starts_with(L"\\\\") ? path : L"\\\\?\\" + path;
}

class TScan {
public:
  const TCounts& Counts() const { return FCounts; }

  // The transcripts' project folders, and below each the companion folder of every transcript
  // that has one.
  void ScanProjects(const std::wstring& projectsDir) {
    for (const auto& project : List(projectsDir)) {
      if (!project.IsFolder) continue;
      const std::wstring projectDir = projectsDir + L'\\' + project.Name;
      const auto entries = List(projectDir);
      // Windows finds a companion folder whatever the case of its name.
      std::unordered_set<std::wstring> folders;
      for (const auto& entry : entries)
        if (entry.IsFolder) folders.insert(AsciiLower(entry.Name));
      for (const auto& entry : entries) {
        if (entry.IsFolder || !HasPrefixAndSuffix(entry.Name, L"", L".jsonl")) continue;
        const std::wstring id = entry.Name.substr(0, entry.Name.size() - 6);
        if (!folders.contains(AsciiLower(id))) continue;
        ++FCounts.CompanionFolders;
        FCounts.CompanionBytes += FolderSize(projectDir + L'\\' + id);
      }
    }
  }

  // Sessions root, account folders, organisation folders, and their metadata files.
  void ScanAccounts(const std::wstring& sessionsRoot) {
    for (const auto& account : List(sessionsRoot)) {
      if (!account.IsFolder) continue;
      const std::wstring accountDir = sessionsRoot + L'\\' + account.Name;
      for (const auto& org : List(accountDir)) {
        if (!org.IsFolder) continue;
        const std::wstring orgDir = accountDir + L'\\' + org.Name;
        for (const auto& entry : List(orgDir))
          if (!entry.IsFolder && HasPrefixAndSuffix(entry.Name, L"local_", L".json"))
            ReadWhole(orgDir + L'\\' + entry.Name);
      }
    }
  }

private:
  // A folder that cannot be listed lists as empty and is not counted.
  std::vector<TEntry> List(const std::wstring& folder) {
    std::vector<TEntry> entries;
    WIN32_FIND_DATAW data;
    TFindHandle find(::FindFirstFileExW((folder + L"\\*").c_str(), FindExInfoBasic, &data,
                                        FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH));
    if (!find) return entries;
    ++FCounts.FoldersListed;
    do {
      const std::wstring_view name(data.cFileName);
      if (name == L"." || name == L"..") continue;
      entries.push_back(
          {std::wstring(name), (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0,
           (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow});
    } while (::FindNextFileW(find.Get(), &data));
    return entries;
  }

  std::uint64_t FolderSize(const std::wstring& folder) {
    std::uint64_t total = 0;
    for (const auto& entry : List(folder))
      total += entry.IsFolder ? FolderSize(folder + L'\\' + entry.Name) : entry.Size;
    return total;
  }

  // Shared as the command line shares it, since Claude may be writing the file meanwhile. A
  // disk file gives fewer bytes than asked only at its end, so a small file costs one read.
  void ReadWhole(const std::wstring& path) {
    TFileHandle file(::CreateFileW(path.c_str(), GENERIC_READ,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file) return;  // the command line skips an unreadable metadata file as well
    ++FCounts.MetadataFiles;
    for (;;) {
      DWORD got = 0;
      if (!::ReadFile(file.Get(), FBuffer.data(), static_cast<DWORD>(FBuffer.size()), &got,
                      nullptr))
        return;
      FCounts.MetadataBytes += got;
      if (got < FBuffer.size()) return;
    }
  }

  TCounts FCounts;
  std::vector<char> FBuffer = std::vector<char>(65536);
};

}  // namespace

int main() {
  const std::wstring appDir = Environment(L"MAPPENZUG_APPDIR");
  const std::wstring configDir = Environment(L"MAPPENZUG_CONFIGDIR");
  if (appDir.empty() || configDir.empty()) {
    std::fputs("MAPPENZUG_APPDIR and MAPPENZUG_CONFIGDIR must name the folders to scan\n", stderr);
    return 2;
  }
  TScan scan;
  // The command line sizes a companion folder when a session first names it; sizing each one
  // while its project folder is at hand makes the same calls.
  scan.ScanProjects(LongPath(configDir) + L"\\projects");
  scan.ScanAccounts(LongPath(appDir) + L"\\claude-code-sessions");
  const TCounts& c = scan.Counts();
  std::printf(
      "folders_listed %llu\nmetadata_files %llu\nmetadata_bytes %llu\n"
      "companion_folders %llu\ncompanion_bytes %llu\n",
      static_cast<unsigned long long>(c.FoldersListed),
      static_cast<unsigned long long>(c.MetadataFiles),
      static_cast<unsigned long long>(c.MetadataBytes),
      static_cast<unsigned long long>(c.CompanionFolders),
      static_cast<unsigned long long>(c.CompanionBytes));
  return 0;
}
