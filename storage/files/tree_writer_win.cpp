// The tree writer on Win32 and the native API: the temporary file is created by NtCreateFile
// relative to an open folder handle, and renamed by handle with the same folder as the root
// of the new name, so that neither step looks up the folder's path again.
#include <windows.h>
#include <winternl.h>

#include <algorithm>
#include <vector>

#include "storage/files/fs.h"
#include "storage/files/tree_writer.h"
#include "storage/files/write_whole_win.h"
#include "system/handle_win.h"
#include "system/os_error.h"
#include "system/path_case.h"
#include "system/wide_win.h"

namespace {

// The information class of a rename (FileRenameInformation), which not every SDK's
// winternl.h names.
constexpr auto kFileRenameInformation = static_cast<FILE_INFORMATION_CLASS>(10);
// STATUS_ACCESS_DENIED, which only ntstatus.h names, and that clashes with windows.h.
constexpr auto kAccessDenied = static_cast<NTSTATUS>(0xC0000022L);

std::string_view NameOf(std::string_view path) {
  const std::size_t slash = path.find_last_of('\\');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// What the writer does with a folder: list it, add files and folders, and reach below it.
constexpr ACCESS_MASK kFolderAccess =
    FILE_LIST_DIRECTORY | FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY | FILE_TRAVERSE | SYNCHRONIZE;

// NtCreateFile of a plain name in the open folder root; outcome is FILE_CREATED, FILE_OPENED,
// ... as the system reports it. Folders are shared with everyone, a file being written with
// nobody.
NTSTATUS CreateRelative(HANDLE root, std::string_view name, ACCESS_MASK access, ULONG disposition,
                        ULONG options, HANDLE& handle, ULONG_PTR& outcome) {
  const ULONG share = (options & FILE_DIRECTORY_FILE) != 0
                          ? FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE
                          : 0;
  std::wstring wide = ToWide(name);
  UNICODE_STRING text;
  text.Buffer = wide.data();
  text.Length = static_cast<USHORT>(wide.size() * sizeof(wchar_t));
  text.MaximumLength = text.Length;
  OBJECT_ATTRIBUTES attributes;
  InitializeObjectAttributes(&attributes, &text, OBJ_CASE_INSENSITIVE, root, nullptr);
  IO_STATUS_BLOCK io{};
  const NTSTATUS status =
      ::NtCreateFile(&handle, access, &attributes, &io, nullptr, FILE_ATTRIBUTE_NORMAL, share,
                     disposition, options, nullptr, 0);
  outcome = io.Information;
  return status;
}

std::string TrimmedFolder(std::string_view folder) {
  std::string_view q = folder;
  if (q.ends_with('\\')) q.remove_suffix(1);
  return std::string(q);
}

}  // namespace

struct TTreeWriter::TFolder {
  std::string Path;
  TFileHandle Handle;
};

struct TTreeWriter::TNewFile::TImpl {
  std::string Target;                     // as the caller named it, for messages
  std::wstring FinalName;                 // the plain name in the folder
  std::shared_ptr<const TFolder> Folder;  // open until the file is in place
  TTreeWriter* Writer = nullptr;          // which outlives the file
  TFileHandle File;
  bool Replaces = false;  // a file of the target's name was there before the run
  bool Committed = false;
};

TTreeWriter::TTreeWriter() = default;
TTreeWriter::~TTreeWriter() = default;

// Creating a folder is tried before it is tested: a folder that exists answers a create at
// once, while testing a name that does not exist costs as much as creating it. A folder whose
// parent is open is created relative to it, and stays open for the files that follow.
void TTreeWriter::EnsureFolder(std::string_view folder) {
  const std::string q = TrimmedFolder(folder);
  if (q.size() <= 3 || FKnown.contains(q)) return;
  const std::string parent = ParentFolder(q);
  if (!parent.empty() && parent != q) EnsureFolder(parent);
  if (FOnNewFolder && Attributes(q) == kInvalidAttributes) FOnNewFolder(q);
  bool created = false;
  // Opening a folder that exists costs one lookup; creating a name by its whole path costs a
  // lookup of every component.
  // A parent that this user may not add to (C:\Users) is passed by its whole path.
  auto open = FindOpen(parent);
  unsigned long ignored = 0;
  if (!open && FKnown.contains(parent)) open = OpenExisting(parent, ignored);
  if (open) {
    auto made = std::make_shared<TFolder>();
    made->Path = q;
    HANDLE handle = nullptr;
    ULONG_PTR outcome = 0;
    const NTSTATUS status = CreateRelative(open->Handle.Get(), NameOf(q), kFolderAccess,
                                           FILE_OPEN_IF, FILE_DIRECTORY_FILE, handle, outcome);
    if (status < 0) {
      ThrowOsError(kCannotCreateFolder, q, ::RtlNtStatusToDosError(status));
    }
    made->Handle.Reset(handle);
    created = outcome == FILE_CREATED;
    KeepOpen(std::move(made));
  } else {
    created = CreateFolderIfNew(q);
  }
  if (created) {
    FListed.try_emplace(q);  // new, so empty
    Note(q, kFolderAttribute);
  }
  FKnown.insert(q);
}

std::shared_ptr<const TTreeWriter::TFolder> TTreeWriter::FindOpen(std::string_view folder) {
  for (auto it = FOpen.begin(); it != FOpen.end(); ++it) {
    if ((*it)->Path != folder) continue;
    std::rotate(FOpen.begin(), it, it + 1);  // most recent first
    return FOpen.front();
  }
  return nullptr;
}

void TTreeWriter::KeepOpen(std::shared_ptr<const TFolder> folder) {
  FOpen.insert(FOpen.begin(), std::move(folder));
  if (FOpen.size() > kOpenFolders) FOpen.pop_back();
}

TTreeWriter::TListing& TTreeWriter::ListingOf(const std::string& folder) {
  const auto found = FListed.find(folder);
  if (found != FListed.end()) return found->second;
  TListing& listing = FListed[folder];
  for (const TFolderEntry& entry : ListFolderEntries(folder))
    listing[PathCaseKey(entry.Name)] = entry.IsFolder ? kFolderAttribute : 0;
  return listing;
}

void TTreeWriter::Note(std::string_view path, std::uint32_t attributes) {
  const auto found = FListed.find(ParentFolder(path));
  if (found == FListed.end()) return;
  const std::string key = PathCaseKey(NameOf(path));
  if (attributes == kInvalidAttributes) {
    found->second.erase(key);
  } else {
    found->second[key] = attributes;
  }
}

std::uint32_t TTreeWriter::Attributes(std::string_view path) {
  const TListing& listing = ListingOf(ParentFolder(path));
  const auto found = listing.find(PathCaseKey(NameOf(path)));
  return found == listing.end() ? kInvalidAttributes : found->second;
}

void TTreeWriter::RemoveFile(std::string_view path) {
  ::RemoveFile(path);
  Note(path, kInvalidAttributes);
}

void TTreeWriter::DeleteTree(std::string_view path) {
  ::DeleteTree(path);
  Note(path, kInvalidAttributes);
  // Nothing below it is known any more.
  const std::string prefix = std::string(path) + "\\";
  std::erase_if(FKnown, [&](const std::string& f) { return f == path || f.starts_with(prefix); });
  std::erase_if(FListed,
                [&](const auto& f) { return f.first == path || f.first.starts_with(prefix); });
  std::erase_if(FOpen,
                [&](const auto& f) { return f->Path == path || f->Path.starts_with(prefix); });
}

std::shared_ptr<const TTreeWriter::TFolder> TTreeWriter::OpenExisting(const std::string& folder,
                                                                      unsigned long& error) {
  auto opened = std::make_shared<TFolder>();
  opened->Path = folder;
  opened->Handle.Reset(::CreateFileW(ToWide(ToLongPath(folder)).c_str(), kFolderAccess,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!opened->Handle) {
    error = ::GetLastError();
    return nullptr;
  }
  KeepOpen(opened);
  return opened;
}

std::shared_ptr<const TTreeWriter::TFolder> TTreeWriter::FolderOf(std::string_view target) {
  const std::string folder = ParentFolder(target);
  if (auto open = FindOpen(folder)) return open;
  EnsureFolder(folder);
  if (auto open = FindOpen(folder)) return open;  // created just now
  unsigned long error = 0;
  auto open = OpenExisting(folder, error);
  if (!open) ThrowOsError(kCannotCreateFile, target, error);
  return open;
}

TTreeWriter::TNewFile TTreeWriter::Create(std::string_view target) {
  auto impl = std::make_unique<TNewFile::TImpl>();
  impl->Target = std::string(target);
  impl->FinalName = ToWide(NameOf(target));
  impl->Folder = FolderOf(target);
  impl->Writer = this;
  impl->Replaces =
      Attributes(target) != kInvalidAttributes && !FWritten.contains(PathCaseKey(target));
  HANDLE file = nullptr;
  ULONG_PTR outcome = 0;
  // DELETE lets the same handle rename the file or remove it again.
  const NTSTATUS status = CreateRelative(
      impl->Folder->Handle.Get(), NameOf(TemporaryName(target)),
      GENERIC_WRITE | DELETE | SYNCHRONIZE, FILE_OVERWRITE_IF,
      FILE_NON_DIRECTORY_FILE | FILE_SYNCHRONOUS_IO_NONALERT | FILE_SEQUENTIAL_ONLY, file, outcome);
  if (status < 0) {
    ThrowOsError(kCannotCreateFile, target, ::RtlNtStatusToDosError(status));
  }
  impl->File.Reset(file);
  return TNewFile(std::move(impl));
}

TTreeWriter::TNewFile::TNewFile(std::unique_ptr<TImpl> AImpl) : FImpl(std::move(AImpl)) {}
TTreeWriter::TNewFile::TNewFile(TNewFile&&) noexcept = default;

TTreeWriter::TNewFile::~TNewFile() {
  if (!FImpl || FImpl->Committed || !FImpl->File) return;
  // Removed through its handle: marked for deletion, gone when the handle closes.
  FILE_DISPOSITION_INFO remove{TRUE};
  ::SetFileInformationByHandle(FImpl->File.Get(), FileDispositionInfo, &remove, sizeof remove);
}

void TTreeWriter::TNewFile::Write(const void* data, std::size_t size) {
  WriteWhole(FImpl->File.Get(), data, size, FImpl->Target);
}

void TTreeWriter::TNewFile::Commit() {
  // A file that replaces another reaches the disk before the rename: otherwise a power cut
  // could leave the rename done and the data lost, and the original gone with them. A file
  // that replaces nothing (or only what this run wrote) risks nothing and is not held up.
  if (FImpl->Replaces && !::FlushFileBuffers(FImpl->File.Get()))
    ThrowOsError(kCannotWrite, FImpl->Target, ::GetLastError());
  const std::wstring& name = FImpl->FinalName;
  const std::size_t nameBytes = name.size() * sizeof(wchar_t);
  // The native rename, since only it takes the new name relative to RootDirectory (the Win32
  // one reads the name as a path of its own). FILE_RENAME_INFO has its layout and ends in the
  // name; the buffer is of 8-byte units for its alignment.
  std::vector<std::uint64_t> buffer((sizeof(FILE_RENAME_INFO) + nameBytes) / 8 + 1);
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  info->ReplaceIfExists = TRUE;
  info->RootDirectory = FImpl->Folder->Handle.Get();
  info->FileNameLength = static_cast<DWORD>(nameBytes);
  std::copy(name.begin(), name.end(), info->FileName);
  const auto rename = [&] {
    IO_STATUS_BLOCK io{};
    return ::NtSetInformationFile(FImpl->File.Get(), &io, info,
                                  static_cast<ULONG>(buffer.size() * 8), kFileRenameInformation);
  };
  NTSTATUS status = rename();
  // Windows renames nothing over a read-only file. The caller has backed the original up by
  // now, so the attribute has nothing left to guard.
  if (status == kAccessDenied && FImpl->Replaces && ClearReadOnly(FImpl->Target)) status = rename();
  if (status < 0) {
    ThrowOsError(kCannotWrite, FImpl->Target, ::RtlNtStatusToDosError(status));
  }
  FImpl->Committed = true;
  FImpl->Writer->Note(FImpl->Target, 0);
  FImpl->Writer->FWritten.insert(PathCaseKey(FImpl->Target));
  // The rename needs the open handle, so a write that the system had deferred and reports
  // only on closing is reported after the file is in place.
  if (!::CloseHandle(FImpl->File.Release()))
    ThrowOsError(kCannotWrite, FImpl->Target, ::GetLastError());
}

void TTreeWriter::WriteBytes(std::string_view target, std::string_view bytes) {
  TNewFile file = Create(target);
  file.Write(bytes.data(), bytes.size());
  file.Commit();
}
