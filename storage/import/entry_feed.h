#pragma once
// The import's reading half: a thread of its own reads, inflates and rewrites the package's
// entries in the order in which the import will write them, a bounded number of bytes ahead,
// while the import's thread does the file-system work. Entries travel in pieces, so memory
// stays flat however long an entry is: a JSON or JSON Lines entry is rewritten piece by piece
// (TJsonPathStream, whose state carries across pieces, so the pieces give exactly the bytes of
// one rewrite over the whole text, also of one line longer than many pieces).
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "paths/path_mapper.h"
#include "storage/package/package_reader.h"
#include "storage/package/progress.h"

// What happens to an entry's bytes on their way to the disk.
enum class TEntryUse {
  Raw,      // written as they are
  Json,     // folder paths rewritten (RewriteJsonPaths)
  Session,  // a session's metadata file (RewriteSessionJson), read whole
};

struct TPlannedEntry {
  std::string Name;
  TEntryUse Use = TEntryUse::Raw;
};

class TEntryFeed {
public:
  // Starts reading at once. The package, which must not be read by anyone else meanwhile, and
  // the mapper outlive the feed. bytes, when given, is told on the taking thread, as each
  // piece is taken, the package bytes taken so far of those of every planned entry.
  TEntryFeed(TImportPackage& package, const TPathMapper& mapper, std::vector<TPlannedEntry> plan,
             TBytesProc bytes = {});
  // Stops the reading thread, wherever it is.
  ~TEntryFeed();
  TEntryFeed(const TEntryFeed&) = delete;
  TEntryFeed& operator=(const TEntryFeed&) = delete;

  // Entries are taken in the order of the plan, each by one of these; name must be the next
  // one. A failure of reading (a damaged or missing entry) is raised by the call that takes
  // the entry, after the pieces before it.
  // The next entry in pieces, as they come; the last call marks the end of the entry.
  void TakeInPieces(std::string_view name, const std::function<void(std::string_view)>& write);
  // The next entry whole.
  std::string TakeWhole(std::string_view name);
  // Passes over the next entry; a failure to read it is raised all the same.
  void Skip(std::string_view name);

  // The most bytes of a JSON entry that reading has held back at once (read, and not yet
  // handed on, since they might belong to a path still to rewrite): for tests, which check that
  // memory stays flat however long a line is. Any thread may ask.
  std::size_t PeakHeldBack() const { return peakHeldBack_.load(std::memory_order_relaxed); }

  // At most this many bytes wait between the threads; a piece larger than that (one long
  // path) waits alone.
  static constexpr std::size_t kBudget = 16 * 1024 * 1024;
  // The pieces that reading makes.
  static constexpr std::size_t kPieceSize = 256 * 1024;

private:
  struct TPiece {
    std::string Bytes;
    bool Last = false;
    std::exception_ptr Failure;
    std::uint64_t Stored = 0;  // the package bytes that the piece stands for
  };

  void Run();
  void Produce(const TPlannedEntry& entry);
  void NoteHeldBack(std::size_t bytes);
  // False when the feed stops.
  bool Push(TPiece piece);
  TPiece Pop();
  void Expect(std::string_view name);

  TImportPackage& package_;
  const TPathMapper& mapper_;
  const std::vector<TPlannedEntry> plan_;
  std::size_t next_ = 0;  // the entry the import takes next
  const TBytesProc bytes_;
  std::uint64_t storedTotal_ = 0;  // of every planned entry
  std::uint64_t storedTaken_ = 0;  // by the taking thread

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<TPiece> queue_;
  std::size_t queued_ = 0;  // bytes in queue_
  bool stop_ = false;
  std::atomic<std::size_t> peakHeldBack_ = 0;  // written by the reading thread only
  std::thread thread_;  // last: starts when everything it uses exists
};
