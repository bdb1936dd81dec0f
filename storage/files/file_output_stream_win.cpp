// TFileOutputStream: one buffer in front of the file. Writes land in the buffer while they stay
// inside it or extend it; a write elsewhere (the ZIP writer going back to a header that was
// already flushed) writes the buffer out first. So a small entry, its header completed in
// place, reaches the disk in one call.
#include <windows.h>
#include <winternl.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/error.h"
#include "base/text.h"
#include "storage/files/file_stream.h"
#include "storage/files/fs.h"
#include "storage/files/write_whole_win.h"
#include "system/handle_win.h"
#include "system/os_error.h"
#include "system/wide_win.h"

namespace {

constexpr std::size_t kBufferSize = 1024 * 1024;

// The information class of a rename (FileRenameInformation), which not every SDK's
// winternl.h names.
constexpr auto kFileRenameInformation = static_cast<FILE_INFORMATION_CLASS>(10);

// The native name of a full path: "\\?\C:\..." becomes "\??\C:\...", "\\?\UNC\..." becomes
// "\??\UNC\...".
std::wstring NativePath(std::string_view path) {
  std::wstring name = ToWide(ToLongPath(path));
  name[1] = L'?';
  name[2] = L'?';
  return name;
}

}  // namespace

struct TFileOutputStream::TImpl {
  std::string path;
  TFileHandle file;
  std::vector<char> buffer;
  std::uint64_t bufferStart = 0;  // file offset of buffer[0]
  std::size_t bufferUsed = 0;     // bytes of the buffer that hold data
  std::uint64_t position = 0;
  std::uint64_t end = 0;  // the file's length, the buffer included

  [[noreturn]] void Fail(DWORD code) const { ThrowOsError(kCannotWrite, path, code); }

  void WriteAt(std::uint64_t offset, const char* data, std::size_t count) {
    LARGE_INTEGER to{};
    to.QuadPart = static_cast<LONGLONG>(offset);
    if (!::SetFilePointerEx(file.Get(), to, nullptr, FILE_BEGIN)) Fail(::GetLastError());
    WriteWhole(file.Get(), data, count, path);
  }

  void Flush() {
    if (bufferUsed > 0) WriteAt(bufferStart, buffer.data(), bufferUsed);
    bufferUsed = 0;
    bufferStart = position;
  }

  bool InsideBuffer(std::uint64_t at, std::size_t count) const {
    return at >= bufferStart && at <= bufferStart + bufferUsed &&
           at - bufferStart + count <= buffer.size();
  }
};

TFileOutputStream::TFileOutputStream(std::string_view APath, std::string_view AShownName)
    : FImpl(std::make_unique<TImpl>()) {
  FImpl->path = std::string(AShownName.empty() ? APath : AShownName);
  FImpl->file.Reset(::CreateFileW(ToWide(ToLongPath(APath)).c_str(), GENERIC_WRITE | DELETE, 0,
                                  nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!FImpl->file) ThrowOsError(kCannotCreateFile, FImpl->path, ::GetLastError());
  FImpl->buffer.resize(kBufferSize);
}

TFileOutputStream::~TFileOutputStream() {
  if (!FImpl->file) return;
  try {
    FImpl->Flush();
  } catch (const TError&) {
    // Whoever skipped Close has already given up on this file.
  }
}

void TFileOutputStream::Write(const void* data, std::size_t count) {
  TImpl& s = *FImpl;
  if (!s.file) throw std::logic_error("file stream already closed");
  const char* bytes = static_cast<const char*>(data);
  if (!s.InsideBuffer(s.position, count)) {
    s.Flush();
    if (count >= s.buffer.size()) {
      s.WriteAt(s.position, bytes, count);
      s.position += count;
      s.bufferStart = s.position;
      s.end = std::max(s.end, s.position);
      return;
    }
  }
  const std::size_t offset = static_cast<std::size_t>(s.position - s.bufferStart);
  std::memcpy(s.buffer.data() + offset, bytes, count);
  s.bufferUsed = std::max(s.bufferUsed, offset + count);
  s.position += count;
  s.end = std::max(s.end, s.position);
}

void TFileOutputStream::Seek(std::uint64_t position) {
  // Written lazily: the next Write decides whether the buffer must go out first.
  FImpl->position = std::min(position, FImpl->end);
}

std::uint64_t TFileOutputStream::Position() const { return FImpl->position; }

void TFileOutputStream::Truncate() {
  TImpl& s = *FImpl;
  s.Flush();
  LARGE_INTEGER to{};
  to.QuadPart = static_cast<LONGLONG>(s.position);
  if (!::SetFilePointerEx(s.file.Get(), to, nullptr, FILE_BEGIN) || !::SetEndOfFile(s.file.Get()))
    s.Fail(::GetLastError());
  s.end = s.position;
}

void TFileOutputStream::Close(TCloseOptions options) {
  TImpl& s = *FImpl;
  if (!s.file) return;
  s.Flush();
  if (options.ToDisk && !::FlushFileBuffers(s.file.Get())) s.Fail(::GetLastError());
  // Closing can report a write that the system had deferred.
  if (!::CloseHandle(s.file.Release())) s.Fail(::GetLastError());
}

void TFileOutputStream::CloseReplacing(std::string_view target, TCloseOptions options) {
  TImpl& s = *FImpl;
  if (!s.file) throw std::logic_error("file stream already closed");
  s.Flush();
  if (options.ToDisk && !::FlushFileBuffers(s.file.Get())) s.Fail(::GetLastError());
  // The native rename by handle: FILE_RENAME_INFO ends in the name, the buffer is of 8-byte
  // units for its alignment.
  const std::wstring name = NativePath(target);
  const std::size_t nameBytes = name.size() * sizeof(wchar_t);
  std::vector<std::uint64_t> buffer((sizeof(FILE_RENAME_INFO) + nameBytes) / 8 + 1);
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  info->ReplaceIfExists = TRUE;
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(nameBytes);
  std::copy(name.begin(), name.end(), info->FileName);
  IO_STATUS_BLOCK io{};
  const NTSTATUS status = ::NtSetInformationFile(
      s.file.Get(), &io, info, static_cast<ULONG>(buffer.size() * 8), kFileRenameInformation);
  if (status < 0) s.Fail(::RtlNtStatusToDosError(status));
  if (!::CloseHandle(s.file.Release())) s.Fail(::GetLastError());
}
