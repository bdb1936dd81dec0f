#pragma once
// Files as streams. A file read is opened so that other programs (Claude above all) may go on
// reading, writing, renaming or deleting it meanwhile, unless it must not change while it is read
// (the open package): that one is locked against everything but reading. A file written belongs
// to its writer.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/stream.h"

class TFileInputStream final : public TInputStream {
public:
  enum class TSharing { Everything, ReadOnly };
  // Throws kCannotOpenFile (fs.h).
  explicit TFileInputStream(std::string_view APath, TSharing ASharing = TSharing::Everything);
  ~TFileInputStream() override;
  TFileInputStream(const TFileInputStream&) = delete;
  TFileInputStream& operator=(const TFileInputStream&) = delete;

  // Throws "Datei %s kann nicht gelesen werden: %s".
  std::size_t Read(void* buffer, std::size_t size) override;
  void Seek(std::uint64_t position) override;
  std::uint64_t Position() const override;
  // The file's length at this moment.
  std::uint64_t Size() const override;

private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};

struct TCloseOptions {
  // The data reach the disk before the file is closed (for a file about to replace another).
  bool ToDisk = false;
};

// A new file written as a stream, buffered so that the ZIP writer's small writes (headers, and
// the sizes it goes back to fill in) cost no system call each. The file is open unshared while
// it is written: no other program can read, replace or remove it meanwhile.
class TFileOutputStream final : public TOutputStream {
public:
  // Creates the file, replacing one of that name. Messages name AShownName (the name the user
  // chose for a file written under a temporary name), or APath when it is empty. Throws
  // "Datei %s kann nicht angelegt werden: %s".
  explicit TFileOutputStream(std::string_view APath, std::string_view AShownName = {});
  // Closes the file if Close was not called; buffered bytes are then written as far as possible.
  ~TFileOutputStream() override;
  TFileOutputStream(const TFileOutputStream&) = delete;
  TFileOutputStream& operator=(const TFileOutputStream&) = delete;

  // Throw "%s kann nicht geschrieben werden: %s" (here or at the next flush).
  void Write(const void* buffer, std::size_t count) override;
  void Seek(std::uint64_t position) override;
  std::uint64_t Position() const override;
  void Truncate() override;
  // Writes what is buffered and closes the file; only then is the file complete. Throws like
  // Write.
  void Close(TCloseOptions options = {});
  // Close, but the file, still open, is first renamed over target (a full path), replacing a
  // file of that name: until it has its new name, no one else can open or remove it. A failed
  // rename throws "%s kann nicht geschrieben werden: %s" and leaves the file open under its
  // name.
  void CloseReplacing(std::string_view target, TCloseOptions options);

private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};
