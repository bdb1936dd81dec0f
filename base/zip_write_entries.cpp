// TZipWriter::AddEntries: the caller's thread reads the sources and writes the archive while a
// pool of threads deflates the blocks in between, so that every processor compresses and no
// processor waits for the disk.
#include <zlib.h>

#include "base/deflate_pool.h"
#include "base/zip_block_deflate.h"
#include "base/zip_write.h"

namespace zip {
namespace {

// Blocks in memory per thread: enough that a thread finds its next block ready while the
// caller's thread writes one and reads another.
constexpr std::size_t kSlotsPerThread = 8;

// One block on its way through the pool, with its place in the archive.
struct TSlot {
  TDeflateJob Job;
  std::size_t Entry = 0;
  bool First = false;
  std::uint64_t Announced = 0;  // what the entry's source announced when it was opened
};

// Cuts the entries into blocks, in order, opening each source only when its turn comes.
class TBlockReader {
public:
  explicit TBlockReader(const std::vector<TEntryToAdd>& entries) : entries_(entries) {}

  // Fills the slot with the next block; false when every entry has been read.
  bool Next(TSlot& slot) {
    if (!source_) {
      if (next_ == entries_.size()) return false;
      source_ = entries_[next_].Open();
      const std::uint64_t at = source_->Position();
      const std::uint64_t size = source_->Size();
      announced_ = size > at ? size - at : 0;
      first_ = true;
      tail_.clear();
    }
    TDeflateJob& job = slot.Job;
    job.In.resize(TBlockDeflater::kBlockSize);
    job.Size = 0;
    while (job.Size < job.In.size()) {
      const std::size_t n = source_->Read(job.In.data() + job.Size, job.In.size() - job.Size);
      if (n == 0) break;
      job.Size += n;
    }
    // A source ends with its first short block; one that fills its last block exactly ends
    // with an empty block, which is deflate's empty final block.
    job.Final = job.Size < job.In.size();
    job.Dictionary = tail_;
    slot.Entry = next_;
    slot.First = std::exchange(first_, false);
    slot.Announced = announced_;
    if (job.Final) {
      source_.reset();
      ++next_;
    } else {
      tail_.assign(job.In.data() + job.Size - kDeflateWindow, job.In.data() + job.Size);
    }
    return true;
  }

  // Reading goes on with entry i, from its start.
  void RestartAt(std::size_t i) {
    source_.reset();
    next_ = i;
  }

private:
  const std::vector<TEntryToAdd>& entries_;
  std::size_t next_ = 0;
  std::unique_ptr<TInputStream> source_;
  std::uint64_t announced_ = 0;
  bool first_ = false;
  std::vector<unsigned char> tail_;  // the window before the next block of the open source
};

}  // namespace

void TZipWriter::AddEntries(const std::vector<TEntryToAdd>& entries,
                            const std::function<void(std::size_t)>& beforeEntry) {
  if (closed_) throw std::logic_error("ZIP archive already closed");
  TBlockReader reader(entries);
  std::vector<TSlot> slots;  // before the pool: its threads end before the slots go
  TDeflatePool pool(options_.Threads);
  slots.resize(kSlotsPerThread * std::max<std::size_t>(pool.Threads(), 1));
  std::size_t head = 0;
  std::size_t inFlight = 0;
  const auto takeOldest = [&]() -> TSlot& {
    TSlot& slot = slots[head];
    head = (head + 1) % slots.size();
    --inFlight;
    return slot;
  };

  TWritten entry;
  bool reserved = false;
  uLong crc = 0;
  for (;;) {
    while (inFlight < slots.size()) {
      TSlot& slot = slots[(head + inFlight) % slots.size()];
      if (!reader.Next(slot)) break;
      pool.Submit(slot.Job);
      ++inFlight;
    }
    if (inFlight == 0) return;
    TSlot& slot = takeOldest();
    pool.Wait(slot.Job);
    const TDeflateJob& job = slot.Job;
    if (slot.First) {
      if (beforeEntry) beforeEntry(slot.Entry);
      entry = BeginEntry(entries[slot.Entry].Name);
      reserved = MayNeedZip64(slot.Announced);
      entry.Zip64InLocalHeader = reserved;
      out_.Seek(entry.Offset);
      WriteLocalHeader(entry);
      crc = crc32(0, nullptr, 0);
    }
    out_.Write(job.Out.data(), job.OutSize);
    crc = crc32_combine(crc, job.Crc32, static_cast<z_off_t>(job.Size));
    entry.UncompressedSize += job.Size;
    entry.CompressedSize += job.OutSize;
    if (!job.Final) continue;
    entry.Crc32 = static_cast<std::uint32_t>(crc);
    if (!reserved && (NeedsZip64(entry.UncompressedSize) || NeedsZip64(entry.CompressedSize))) {
      // The source grew beyond what its announced size let expect, and its local header has
      // no room for the Zip64 record: it is written again, with the room, on this thread.
      // Blocks of later entries read meanwhile are read again after it.
      while (inFlight > 0) {
        try {
          pool.Wait(takeOldest().Job);
        } catch (...) {
          // Their data are read again; so is whatever made them fail.
        }
      }
      const std::unique_ptr<TInputStream> source = entries[slot.Entry].Open();
      WriteEntry(entry, *source, true);
      reader.RestartAt(slot.Entry + 1);
    } else {
      CompleteLocalHeader(entry);
    }
    end_ = out_.Position();
    entries_.push_back(std::move(entry));
  }
}

}  // namespace zip
