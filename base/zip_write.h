#pragma once
// Writes a ZIP archive: every entry a raw-deflated file with a UTF-8 name, sizes and CRC-32
// in the local header (no data descriptor), Zip64 records only where the format needs them.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/date_time.h"
#include "base/stream.h"

namespace zip {

class TBlockRing;

// An entry of AddEntries: its name, and how its content is opened when its turn comes (from
// the stream's current position to its end).
struct TEntryToAdd {
  std::string Name;
  std::function<std::unique_ptr<TInputStream>()> Open;
};

// Gives the current local time, as the MS-DOS fields of an entry store it; asked once per
// entry, when the entry is begun.
using TClock = std::function<TDateTime()>;

// MS-DOS date (high 16 bits) and time (low 16 bits, two-second steps). Years outside
// 1980..2107, which the format cannot hold, are clamped to those bounds.
std::uint32_t DosDateTime(const TDateTime& time);

struct TWriterOptions {
  // Threads that AddEntries compresses on; 0: one per processor.
  unsigned Threads = 0;
  // Sizes and offsets at or above this need Zip64. The format fixes it; tests lower it to
  // exercise the Zip64 paths without writing gigabytes.
  std::uint64_t Zip64Threshold = 0xFFFFFFFF;
};

class TZipWriter {
public:
  // Writes to AOut from its current position on; AOut must outlive the writer.
  TZipWriter(TOutputStream& AOut, TClock AClock, TWriterOptions AOptions = {});
  // Closes the archive if Close was not called, ignoring failures: after an error in
  // AddEntry the output is still a valid archive of the entries completed before.
  ~TZipWriter();
  TZipWriter(const TZipWriter&) = delete;
  TZipWriter& operator=(const TZipWriter&) = delete;

  // Adds one entry with the content of source from its current position until its end
  // (until Read returns 0, however long that takes), as AddEntries does; a source whose
  // amount turns out other than announced is read again from that position. The name is
  // used as given. On failure the entry is left out of the archive and the writer stays
  // usable.
  void AddEntry(std::string_view name, TInputStream& source);
  void AddEntry(std::string_view name, std::string_view bytes);
  // Adds the entries in their order, deflated on the writer's pool of threads (made at the
  // first entry, kept until the writer goes): a short entry as one block, whose bytes are
  // those of a single deflate call, a long one in blocks of kDeflateBlockSize joined by sync
  // flushes, a fixed number of blocks in memory at a time, one source open at a time. The
  // bytes do not depend on the number of threads. An entry whose source delivers another
  // amount than it announced is opened and written again where its Zip64 need changed.
  // beforeEntry(i) is called just before entry i's first byte is written, once per entry;
  // afterBlock(n) after each block of n source bytes is written (a caller's progress and its
  // chance to stop by raising); an entry written again reports only bytes beyond those its
  // earlier pass reported, so the reports sum to the bytes of the entries. On failure, or an
  // exception from either, the entries completed before stay, the rest are left out, and the writer
  // stays usable.
  void AddEntries(const std::vector<TEntryToAdd>& entries,
                  const std::function<void(std::size_t)>& beforeEntry = {},
                  const std::function<void(std::uint64_t)>& afterBlock = {});

  // Writes the central directory and the end records and cuts the output there.
  void Close();

  std::size_t EntryCount() const { return FEntries.size(); }

private:
  struct TWritten {
    std::string Name;
    std::uint32_t DosTime = 0;
    std::uint32_t Crc32 = 0;
    std::uint64_t CompressedSize = 0;
    std::uint64_t UncompressedSize = 0;
    std::uint64_t Offset = 0;
    bool Zip64InLocalHeader = false;
  };

  bool NeedsZip64(std::uint64_t value) const { return value >= FOptions.Zip64Threshold; }
  bool MayNeedZip64(std::uint64_t announcedSize) const;
  TWritten BeginEntry(std::string_view name) const;
  void WriteLocalHeader(const TWritten& entry);
  void CompleteLocalHeader(const TWritten& entry);
  void AppendCentralRecord(std::string& out, const TWritten& entry) const;
  void WriteEnd(std::uint64_t directoryStart, std::uint64_t directoryEnd);

  TOutputStream& FOut;
  TClock FClock;
  TWriterOptions FOptions;
  std::vector<TWritten> FEntries;
  // Where the next entry or the central directory goes: the end of the last complete entry.
  std::uint64_t FEnd = 0;
  bool FClosed = false;
  // Threads, deflate states and block buffers cost more to set up than a small entry: made
  // at the first entry and kept.
  std::unique_ptr<TBlockRing> FRing;
};

}  // namespace zip
