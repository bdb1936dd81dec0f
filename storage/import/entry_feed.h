#pragma once
// The import's reading half: threads of their own read, inflate and rewrite the package's
// entries, each thread a whole entry at a time, taking them in the order in which the import
// will write them, a bounded number of bytes ahead, while the import's thread does the
// file-system work and takes the pieces in that order. Entries travel in pieces, so memory
// stays flat however long an entry is: a JSON or JSON Lines entry is rewritten piece by piece
// (TJsonPathStream, whose state carries across pieces, so the pieces give exactly the bytes of
// one rewrite over the whole text, also of one line longer than many pieces). The pieces of
// the entry that the import is taking already are rewritten by the taking thread instead:
// it would only wait for them, and its entry's reading thread then merely inflates, so that
// one long transcript is inflated and rewritten on two threads at once.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/progress.h"
#include "paths/json_rewrite.h"
#include "paths/path_mapper.h"
#include "storage/package/package_reader.h"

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
  // Starts reading at once, on the given number of threads (0: one per processor, at most
  // kMaxThreads). The package, which must not be read by anyone else meanwhile, and the mapper
  // outlive the feed. ABytes, when given, is told on the taking thread, as each piece is taken,
  // the package bytes taken so far of those of every planned entry.
  TEntryFeed(TImportPackage& APackage, const TPathMapper& AMapper, std::vector<TPlannedEntry> APlan,
             TBytesProc ABytes = {}, std::size_t AThreads = 0);
  // Stops the reading threads, wherever they are.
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
  std::size_t PeakHeldBack() const { return FPeakHeldBack.load(std::memory_order_relaxed); }

  // At most this many bytes wait between the threads, and besides them up to kHeadPieces
  // pieces of the entry that the import takes now, so that its reading never waits for
  // entries behind it; a piece larger than that (one long path) waits alone.
  static constexpr std::size_t kBudget = 32 * 1024 * 1024;
  static constexpr std::size_t kHeadPieces = 4;
  // The pieces that reading makes.
  static constexpr std::size_t kPieceSize = 256 * 1024;
  // Inflating is most of the reading; past a few threads the import's writing is the limit.
  static constexpr std::size_t kMaxThreads = 4;

private:
  struct TPiece {
    std::string Bytes;
    bool Last = false;
    std::exception_ptr Failure;
    std::uint64_t Stored = 0;  // the package bytes that the piece stands for
    bool Raw = false;          // still to rewrite, by the taking thread
    // With an entry's first raw piece, its rewriter passes to the taking thread.
    std::unique_ptr<TJsonPathStream> Rewriter;
  };

  void Run();
  void Produce(std::size_t index);
  bool BeingTaken(std::size_t index);
  void NoteHeldBack(std::size_t bytes);
  // Whether a piece of size bytes of entry index may wait now.
  bool Fits(std::size_t index, std::size_t size) const;
  // The next piece of entry index; false when the feed stops.
  bool Push(std::size_t index, TPiece piece);
  TPiece Pop();
  void Expect(std::string_view name);

  TImportPackage& FPackage;
  const TPathMapper& FMapper;
  const std::vector<TPlannedEntry> FPlan;
  std::size_t FNext = 0;  // the entry the import takes next
  const TBytesProc FBytes;
  std::uint64_t FStoredTotal = 0;  // of every planned entry
  std::uint64_t FStoredTaken = 0;  // by the taking thread

  std::exception_ptr FFailure;  // met by the taking thread, which meets it again on every call
  std::unique_ptr<TJsonPathStream> FRewriter;  // of the entry being taken, once passed over

  std::mutex FMutex;
  std::condition_variable FChanged;
  // The pieces of the entries claimed by a reading thread and not yet taken whole, the entry
  // FTaken first: a reading thread claims the next entry of the plan, so they are in order.
  std::deque<std::deque<TPiece>> FSlots;
  std::size_t FTaken = 0;    // entries taken whole
  std::size_t FClaimed = 0;  // entries claimed by a reading thread
  std::size_t FQueued = 0;   // bytes in FSlots
  bool FFailed = false;      // an entry could not be read; none after it is claimed
  bool FStop = false;
  std::atomic<std::size_t> FPeakHeldBack = 0;
  std::vector<std::thread> FThreads;  // last: started when everything they use exists
};
