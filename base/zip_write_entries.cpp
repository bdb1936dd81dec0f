// How TZipWriter writes entries: the caller's thread reads the sources and writes the archive
// while a pool of threads deflates the blocks in between, so that every processor compresses
// and no processor waits for the disk. Every entry takes this path, a single one too.
#include <zlib.h>

#include <limits>
#include <memory>
#include <utility>

#include "base/deflate_pool.h"
#include "base/zip_block_ring.h"
#include "base/zip_write.h"

namespace zip {
namespace {

// Cuts the entries into blocks, in order, opening each source only when its turn comes.
class TBlockReader {
public:
  explicit TBlockReader(const std::vector<TEntryToAdd>& AEntries) : FEntries(AEntries) {}

  // Fills the slot with the next block; false when every entry has been read.
  bool Next(TBlockSlot& slot) {
    if (!FSource) {
      if (FNext == FEntries.size()) return false;
      FSource = FEntries[FNext].Open();
      const std::uint64_t at = FSource->Position();
      const std::uint64_t size = FSource->Size();
      FAnnounced = size > at ? size - at : 0;
      FFirst = true;
      FTail.clear();
    }
    TDeflateJob& job = slot.Job;
    job.In.resize(kDeflateBlockSize);
    job.Size = 0;
    while (job.Size < job.In.size()) {
      const std::size_t n = FSource->Read(job.In.data() + job.Size, job.In.size() - job.Size);
      if (n == 0) break;
      job.Size += n;
    }
    // A source ends with its first short block; one that fills its last block exactly ends
    // with an empty block, which is deflate's empty final block.
    job.Final = job.Size < job.In.size();
    job.Dictionary = FTail;
    slot.Entry = FNext;
    slot.First = std::exchange(FFirst, false);
    slot.Announced = FAnnounced;
    if (job.Final) {
      FSource.reset();
      ++FNext;
    } else {
      FTail.assign(job.In.data() + job.Size - kDeflateWindow, job.In.data() + job.Size);
    }
    return true;
  }

  // Every block of every entry has been read.
  bool Done() const { return !FSource && FNext == FEntries.size(); }

  // Reading goes on with entry i, from its start.
  void RestartAt(std::size_t i) {
    FSource.reset();
    FNext = i;
  }

private:
  const std::vector<TEntryToAdd>& FEntries;
  std::size_t FNext = 0;
  std::unique_ptr<TInputStream> FSource;
  std::uint64_t FAnnounced = 0;
  bool FFirst = false;
  std::vector<unsigned char> FTail;  // the window before the next block of the open source
};

// The caller's stream as a source of AddEntries, which owns what it opens.
class TBorrowedStream : public TInputStream {
public:
  explicit TBorrowedStream(TInputStream& ASource) : FSource(ASource) {}
  std::size_t Read(void* buffer, std::size_t count) override { return FSource.Read(buffer, count); }
  void Seek(std::uint64_t position) override { FSource.Seek(position); }
  std::uint64_t Position() const override { return FSource.Position(); }
  std::uint64_t Size() const override { return FSource.Size(); }

private:
  TInputStream& FSource;
};

}  // namespace

void TZipWriter::AddEntry(std::string_view name, std::string_view bytes) {
  TViewInputStream source(bytes);
  AddEntry(name, source);
}

void TZipWriter::AddEntry(std::string_view name, TInputStream& source) {
  const std::uint64_t start = source.Position();
  bool opened = false;
  AddEntries({{std::string(name), [&]() -> std::unique_ptr<TInputStream> {
                 if (std::exchange(opened, true)) source.Seek(start);
                 return std::make_unique<TBorrowedStream>(source);
               }}});
}

// The local header precedes the data but holds its sizes, so it is written first and
// completed afterwards. If the data reach 4 GiB, the local header must carry a Zip64 extra
// field, and that cannot be inserted once the data follow it. The room is therefore reserved
// up front when the size announced by the source could lead there. A source that delivers a
// different amount than it announced (a file growing or shrinking while it is read) is caught
// after the data: the entry is then written again over itself, with or without the reserved
// room as the outcome requires, and the blocks of later entries read meanwhile are read
// again after it. A third pass, should the source change once more, keeps the room: a Zip64
// record that was not needed is still valid ZIP.
void TZipWriter::AddEntries(const std::vector<TEntryToAdd>& entries,
                            const std::function<void(std::size_t)>& beforeEntry,
                            const std::function<void(std::uint64_t)>& afterBlock) {
  if (FClosed) throw std::logic_error("ZIP archive already closed");
  if (!FRing) FRing = std::make_unique<TBlockRing>(FOptions.Threads);
  TBlockRing& ring = *FRing;
  // However this ends, no block of these entries stays in the pool.
  struct TDrainOnExit {
    TBlockRing& Ring;
    ~TDrainOnExit() { Ring.Drain(); }
  } drain{ring};
  TBlockReader reader(entries);

  constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
  std::size_t again = kNone;  // the entry being written again, and its pass
  int pass = 0;
  TWritten entry;
  bool reserved = false;
  uLong crc = 0;
  // The entry's source bytes told to afterBlock so far, over all its passes: an entry written
  // again is told only of bytes beyond what an earlier pass told.
  std::uint64_t told = 0;
  for (;;) {
    while (!ring.Full() && reader.Next(ring.NextFree())) {
      if (ring.Empty() && reader.Done()) {
        ring.RunNextFreeHere();
      } else {
        ring.SubmitNextFree();
      }
    }
    if (ring.Empty()) return;
    const TBlockSlot& slot = ring.TakeOldest();
    const TDeflateJob& job = slot.Job;
    if (slot.First) {
      if (slot.Entry != again) {
        if (beforeEntry) beforeEntry(slot.Entry);
        pass = 0;
        told = 0;
        reserved = MayNeedZip64(slot.Announced);
      }
      entry = BeginEntry(entries[slot.Entry].Name);
      entry.Zip64InLocalHeader = reserved;
      FOut.Seek(entry.Offset);
      WriteLocalHeader(entry);
      crc = crc32(0, nullptr, 0);
    }
    FOut.Write(job.Out.data(), job.OutSize);
    crc = crc32_combine(crc, job.Crc32, static_cast<z_off_t>(job.Size));
    entry.UncompressedSize += job.Size;
    entry.CompressedSize += job.OutSize;
    const std::uint64_t fresh = entry.UncompressedSize > told ? entry.UncompressedSize - told : 0;
    told += fresh;
    if (afterBlock) afterBlock(fresh);
    if (!job.Final) continue;
    entry.Crc32 = static_cast<std::uint32_t>(crc);
    const bool needed = NeedsZip64(entry.UncompressedSize) || NeedsZip64(entry.CompressedSize);
    if (needed != reserved && !(reserved && pass > 0)) {
      again = slot.Entry;
      ring.Drain();
      reader.RestartAt(again);
      ++pass;
      reserved = needed;
      continue;
    }
    CompleteLocalHeader(entry);
    FEnd = FOut.Position();
    FEntries.push_back(std::move(entry));
  }
}

}  // namespace zip
