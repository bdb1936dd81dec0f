// The thin layer between the system's file-system helpers and Win32: every call that touches
// the disk, the environment or the user's regional settings goes through this file.
#include <windows.h>

#include <algorithm>
#include <vector>

#include "base/error.h"
#include "base/text.h"
#include "storage/files/file_stream.h"
#include "storage/files/fs.h"
#include "storage/files/write_whole_win.h"
#include "system/handle_win.h"
#include "system/os_error.h"
#include "system/regional.h"
#include "system/wide_win.h"

namespace {

// Upper limit of a single ReadFile request; ReadFileBytes also relies on it as the largest step it
// may ask for.
constexpr DWORD kCopyChunk = 1048576;

// Paths go to Win32 through this conversion, while messages keep the caller's own spelling.
std::wstring LongWide(std::string_view path) { return ToWide(ToLongPath(path)); }

void EnsureParentOf(std::string_view path) {
  const std::string parent = ParentFolder(path);
  // A bare file name has no folder part, so there is nothing to create.
  if (!parent.empty()) EnsureFolder(parent);
}

// Deletes a file, also one with the read-only attribute: the attribute guards against a change
// by mistake, and every file the system removes is its own or backed up already. Gives the
// error of the delete, 0 when the file is gone.
DWORD DeleteFileOrError(std::string_view path) {
  const std::wstring wide = LongWide(path);
  if (::DeleteFileW(wide.c_str())) return 0;
  const DWORD code = ::GetLastError();
  if (code != ERROR_ACCESS_DENIED || !ClearReadOnly(path)) return code;
  return ::DeleteFileW(wide.c_str()) ? 0 : ::GetLastError();
}

}  // namespace

std::uint32_t PathAttributes(std::string_view path) {
  // The system's failure value has all bits set and equals kInvalidAttributes, so it passes
  // through unchanged.
  return ::GetFileAttributesW(LongWide(path).c_str());
}

bool IsFile(std::string_view path) {
  const std::uint32_t a = PathAttributes(path);
  return a != kInvalidAttributes && (a & kFolderAttribute) == 0;
}

bool IsFolder(std::string_view path) {
  const std::uint32_t a = PathAttributes(path);
  // The failure value must be ruled out first: 0xFFFFFFFF also contains the bit 0x10, so a missing
  // path would otherwise count as a folder.
  return a != kInvalidAttributes && (a & kFolderAttribute) != 0;
}

void EnsureFolder(std::string_view folder) {
  std::string_view q = folder;
  if (q.ends_with('\\')) q.remove_suffix(1);
  if (q.size() <= 3 || IsFolder(q)) return;
  const std::string parent = ParentFolder(q);
  if (!parent.empty() && parent != q) EnsureFolder(parent);
  if (!::CreateDirectoryW(LongWide(q).c_str(), nullptr)) {
    const DWORD code = ::GetLastError();
    // Another program may have created it meanwhile; that is what we wanted.
    if (code != ERROR_ALREADY_EXISTS) ThrowOsError(kCannotCreateFolder, q, code);
  }
}

// The create call itself decides who was first; a test beforehand would leave a gap in which two
// runs could both believe the folder is theirs.
bool CreateFolderIfNew(std::string_view folder) {
  if (::CreateDirectoryW(LongWide(folder).c_str(), nullptr)) return true;
  const DWORD code = ::GetLastError();
  if (code == ERROR_ALREADY_EXISTS) return false;
  ThrowOsError(kCannotCreateFolder, folder, code);
}

bool ClearReadOnly(std::string_view path) {
  const std::wstring wide = LongWide(path);
  const DWORD attributes = ::GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY) == 0)
    return false;
  const DWORD rest = attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
  return ::SetFileAttributesW(wide.c_str(), rest == 0 ? FILE_ATTRIBUTE_NORMAL : rest) != 0;
}

void RemoveFile(std::string_view path) { DeleteFileOrError(path); }

void DeleteTree(std::string_view path) {
  const std::uint32_t attributes = PathAttributes(path);
  if (attributes == kInvalidAttributes) return;
  if ((attributes & kFolderAttribute) != 0) {
    for (const TFolderEntry& entry : ListFolderEntries(path, {.MustExist = true}))
      DeleteTree(JoinPath(path, entry.Name));
    if (!::RemoveDirectoryW(LongWide(path).c_str()))
      ThrowOsError("%s kann nicht entfernt werden: %s", path, ::GetLastError());
  } else if (const DWORD code = DeleteFileOrError(path); code != 0) {
    ThrowOsError("%s kann nicht entfernt werden: %s", path, code);
  }
}

void CopyFileTo(std::string_view source, std::string_view target) {
  EnsureParentOf(target);
  // FALSE turns off CopyFileW's refusal to overwrite an existing target.
  if (!::CopyFileW(LongWide(source).c_str(), LongWide(target).c_str(), FALSE))
    ThrowOsError("%s kann nicht kopiert werden: %s", source, ::GetLastError());
}

// Not the system's copy: that one gives the copy the source's attributes, and a read-only copy
// can be neither opened to reach the disk nor removed again. The copy is a plain new file that
// keeps only the source's last-write time, the one a user looks for in a backup.
void CopyFileAtomic(std::string_view source, std::string_view target) {
  EnsureParentOf(target);
  WriteAtomically(target, [&](const std::string& temporary) {
    const TFileHandle from(::CreateFileW(LongWide(source).c_str(), GENERIC_READ,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                         nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN,
                                         nullptr));
    if (!from) ThrowOsError(kCannotOpenFile, source, ::GetLastError());
    FILETIME lastWrite{};
    if (!::GetFileTime(from.Get(), nullptr, nullptr, &lastWrite))
      ThrowOsError(kCannotReadFile, source, ::GetLastError());
    TFileHandle to(::CreateFileW(LongWide(temporary).c_str(), GENERIC_WRITE, 0, nullptr,
                                 CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN,
                                 nullptr));
    if (!to) ThrowOsError(kCannotCreateFile, target, ::GetLastError());
    std::vector<char> chunk(kCopyChunk);
    for (;;) {
      DWORD got = 0;
      if (!::ReadFile(from.Get(), chunk.data(), kCopyChunk, &got, nullptr))
        ThrowOsError(kCannotReadFile, source, ::GetLastError());
      if (got == 0) break;
      WriteWhole(to.Get(), chunk.data(), got, target);
    }
    // The time goes last, since a write would set it anew; the data reach the disk before the
    // rename, as the original may be replaced next.
    if (!::SetFileTime(to.Get(), nullptr, nullptr, &lastWrite) || !::FlushFileBuffers(to.Get()) ||
        !::CloseHandle(to.Release()))
      ThrowOsError(kCannotWrite, target, ::GetLastError());
  });
}

std::vector<TFolderEntry> ListFolderEntries(std::string_view folder, TListOptions options) {
  std::vector<TFolderEntry> entries;
  WIN32_FIND_DATAW data;
  TFindHandle find(::FindFirstFileExW(LongWide(JoinPath(folder, "*")).c_str(), FindExInfoBasic,
                                      &data, FindExSearchNameMatch, nullptr,
                                      FIND_FIRST_EX_LARGE_FETCH));
  if (!find) {
    const DWORD code = ::GetLastError();
    // An empty drive root has not even "." and lists as "no file found".
    if (options.MustExist && code != ERROR_FILE_NOT_FOUND)
      ThrowOsError("Ordner %s kann nicht gelesen werden: %s", folder, code);
    return entries;
  }
  do {
    const std::wstring_view name(data.cFileName);
    if (name == L"." || name == L"..") continue;
    TFolderEntry entry;
    entry.Name = FromWide(name);
    entry.IsFolder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    entry.Size = static_cast<std::int64_t>((static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) |
                                           data.nFileSizeLow);
    entries.push_back(std::move(entry));
  } while (::FindNextFileW(find.Get(), &data));
  return entries;
}

void ListFolder(std::string_view folder, std::vector<std::string>* fileNames,
                std::vector<std::string>* folderNames) {
  for (auto& entry : ListFolderEntries(folder)) {
    auto* names = entry.IsFolder ? folderNames : fileNames;
    if (names) names->push_back(std::move(entry.Name));
  }
}

namespace {

std::int64_t FolderSize(std::string_view folder) {
  std::int64_t total = 0;
  for (const auto& entry : ListFolderEntries(folder))
    total += entry.IsFolder ? FolderSize(JoinPath(folder, entry.Name)) : entry.Size;
  return total;
}

}  // namespace

std::int64_t PathSize(std::string_view path) {
  const std::uint32_t attributes = PathAttributes(path);
  if (attributes == kInvalidAttributes) return 0;
  if (attributes & kFolderAttribute) return FolderSize(path);
  WIN32_FIND_DATAW data;
  // Looks the file up as a one-entry search, which yields its size without opening it.
  TFindHandle find(::FindFirstFileExW(LongWide(path).c_str(), FindExInfoBasic, &data,
                                      FindExSearchNameMatch, nullptr, 0));
  if (!find) return 0;  // gone since its attributes were read
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) |
                                   data.nFileSizeLow);
}

// --- Reading
// --------------------------------------------------------------------------------------

struct TFileInputStream::TImpl {
  std::string path;
  TFileHandle file;
};

TFileInputStream::TFileInputStream(std::string_view APath, TSharing ASharing)
    : FImpl(std::make_unique<TImpl>()) {
  FImpl->path = std::string(APath);
  const bool everything = ASharing == TSharing::Everything;
  // A locked file is the package, read by position (directory at the end, entries on demand).
  FImpl->file.Reset(::CreateFileW(
      LongWide(APath).c_str(), GENERIC_READ,
      everything ? FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE : FILE_SHARE_READ,
      nullptr, OPEN_EXISTING, everything ? FILE_FLAG_SEQUENTIAL_SCAN : FILE_FLAG_RANDOM_ACCESS,
      nullptr));
  if (!FImpl->file) ThrowOsError(kCannotOpenFile, APath, ::GetLastError());
}

// Defined here because unique_ptr needs the complete TImpl to destroy it.
TFileInputStream::~TFileInputStream() = default;

std::size_t TFileInputStream::Read(void* buffer, std::size_t size) {
  const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size, kCopyChunk));
  DWORD got = 0;
  if (!::ReadFile(FImpl->file.Get(), buffer, want, &got, nullptr))
    ThrowOsError(kCannotReadFile, FImpl->path, ::GetLastError());
  return got;
}

std::uint64_t TFileInputStream::Size() const {
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(FImpl->file.Get(), &size))
    ThrowOsError(kCannotReadFile, FImpl->path, ::GetLastError());
  return static_cast<std::uint64_t>(size.QuadPart);
}

void TFileInputStream::Seek(std::uint64_t position) {
  LARGE_INTEGER to{};
  to.QuadPart = static_cast<LONGLONG>(position);
  if (!::SetFilePointerEx(FImpl->file.Get(), to, nullptr, FILE_BEGIN))
    ThrowOsError(kCannotReadFile, FImpl->path, ::GetLastError());
}

std::uint64_t TFileInputStream::Position() const {
  LARGE_INTEGER zero{};
  LARGE_INTEGER at{};
  if (!::SetFilePointerEx(FImpl->file.Get(), zero, &at, FILE_CURRENT))
    ThrowOsError(kCannotReadFile, FImpl->path, ::GetLastError());
  return static_cast<std::uint64_t>(at.QuadPart);
}

std::string ReadFileBytes(std::string_view path) {
  // Most files read whole are small metadata files: a scan reads thousands of them, so each
  // costs one open and one read. A disk file gives fewer bytes than asked only at its end.
  TFileInputStream in(path);
  std::string bytes;
  std::size_t chunk = 65536;
  for (;;) {
    const std::size_t used = bytes.size();
    bytes.resize(used + chunk);
    const std::size_t n = in.Read(bytes.data() + used, chunk);
    bytes.resize(used + n);
    // A short read marks the end. A file of 100000 bytes gives 65536, then 34464 of the 131072
    // asked for, and is done; one of exactly 65536 bytes needs a second read that returns 0.
    if (n < chunk) return bytes;
    // The step must not grow past kCopyChunk: Read would cut the request short, and the test above
    // would take that for the end of the file.
    chunk = std::min<std::size_t>(chunk * 2, kCopyChunk);
  }
}

// --- Writing ------------------------------------------------------------------------------------

std::string TemporaryName(std::string_view target) { return std::string(target) + ".mz-tmp"; }

void WriteAtomically(std::string_view target,
                     const std::function<void(const std::string& temporary)>& write) {
  const std::string temporary = TemporaryName(target);
  const std::wstring temporaryWide = LongWide(temporary);
  try {
    // The callback must have closed the file when it returns or throws, or an unshared handle
    // would block the rename or the removal. Nothing is flushed here; a callback that needs the
    // data on disk does so itself, as CopyFileAtomic does.
    write(temporary);
  } catch (...) {
    ::DeleteFileW(temporaryWide.c_str());
    throw;
  }
  // Both names lie in the same folder, so this is a pure rename and never a copy between volumes.
  if (!::MoveFileExW(temporaryWide.c_str(), LongWide(target).c_str(), MOVEFILE_REPLACE_EXISTING)) {
    // Saved first, because the clean-up call may overwrite the thread's last error.
    const DWORD code = ::GetLastError();
    ::DeleteFileW(temporaryWide.c_str());
    ThrowOsError(kCannotWrite, target, code);
  }
}

// --- Regional settings
// -----------------------------------------------------------------------------

std::string FormatSize(std::int64_t bytes) { return FormatSizeWith(bytes, DecimalSeparator()); }
