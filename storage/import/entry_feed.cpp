#include "storage/import/entry_feed.h"

#include <algorithm>
#include <stdexcept>

#include "base/zip_read.h"
#include "storage/check/session_rewrite.h"
#include "storage/package/package_reader.h"

namespace {

std::uint64_t StoredTotal(const TImportPackage& package, const std::vector<TPlannedEntry>& plan) {
  std::uint64_t total = 0;
  for (const TPlannedEntry& entry : plan) total += package.StoredSize(entry.Name);
  return total;
}

std::size_t ThreadCount(std::size_t asked, std::size_t entries) {
  if (asked == 0) {
    asked =
        std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, TEntryFeed::kMaxThreads);
  }
  return std::clamp<std::size_t>(entries, 1, asked);
}

}  // namespace

TEntryFeed::TEntryFeed(TImportPackage& APackage, const TPathMapper& AMapper,
                       std::vector<TPlannedEntry> APlan, TBytesProc ABytes, std::size_t AThreads)
    : FPackage(APackage),
      FMapper(AMapper),
      FPlan(std::move(APlan)),
      FBytes(std::move(ABytes)),
      FStoredTotal(StoredTotal(FPackage, FPlan)) {
  AThreads = ThreadCount(AThreads, FPlan.size());
  FThreads.reserve(AThreads);
  try {
    for (std::size_t i = 0; i < AThreads; ++i) FThreads.emplace_back([this] { Run(); });
  } catch (...) {
    // The threads started already must end before the members they use go.
    {
      std::lock_guard lock(FMutex);
      FStop = true;
    }
    FChanged.notify_all();
    for (std::thread& thread : FThreads) thread.join();
    throw;
  }
}

TEntryFeed::~TEntryFeed() {
  {
    std::lock_guard lock(FMutex);
    FStop = true;
  }
  FChanged.notify_all();
  for (std::thread& thread : FThreads) thread.join();
}

void TEntryFeed::Run() {
  for (;;) {
    std::size_t index = 0;
    {
      std::lock_guard lock(FMutex);
      if (FStop || FFailed || FClaimed == FPlan.size()) return;
      index = FClaimed++;
      FSlots.emplace_back();
    }
    try {
      Produce(index);
    } catch (...) {
      // No entry after this one is read; the import meets the failure where it takes it.
      std::lock_guard lock(FMutex);
      FFailed = true;
      FSlots[index - FTaken].push_back({{}, true, std::current_exception(), 0, false, nullptr});
      FChanged.notify_all();
      return;
    }
  }
}

void TEntryFeed::Produce(std::size_t index) {
  const TPlannedEntry& entry = FPlan[index];
  if (entry.Use == TEntryUse::Session) {
    Push(index, {RewriteSessionJson(FPackage.ReadEntry(entry.Name), FMapper), true, nullptr,
                 FPackage.StoredSize(entry.Name), false, nullptr});
    return;
  }
  TImportPackage::TEntryStream source = FPackage.OpenEntry(entry.Name);
  // A JSON entry is rewritten as it is read, piece by piece, with the lexer's state carried
  // from one piece to the next: a line of any length is read once and never kept whole.
  auto rewriter =
      entry.Use == TEntryUse::Json ? std::make_unique<TJsonPathStream>(FMapper) : nullptr;
  const bool json = rewriter != nullptr;
  const std::uint64_t stored = FPackage.StoredSize(entry.Name);
  std::uint64_t storedPushed = 0;
  std::int64_t left = source.Size;
  do {
    const auto want = static_cast<std::size_t>(
        std::min<std::int64_t>(left, static_cast<std::int64_t>(kPieceSize)));
    std::string piece(want, '\0');
    ReadExact(*source.Stream, piece.data(), want);
    left -= static_cast<std::int64_t>(want);
    const bool last = left == 0;
    // Once the import takes this entry, its rewriter goes along with the next piece.
    const bool raw = json && (rewriter == nullptr || BeingTaken(index));
    if (json && !raw) {
      piece = last ? rewriter->WriteLast(std::move(piece)) : rewriter->Write(std::move(piece));
      NoteHeldBack(rewriter->HeldBack());
      if (piece.empty() && !last) continue;  // all of it held back
    }
    const auto size = static_cast<std::uint64_t>(source.Size);
    const std::uint64_t storedNow =
        last ? stored : zip::StoredShare(stored, size, size - static_cast<std::uint64_t>(left));
    const std::uint64_t share = storedNow - std::min(storedNow, storedPushed);
    storedPushed += share;
    if (!Push(index,
              {std::move(piece), last, nullptr, share, raw, raw ? std::move(rewriter) : nullptr}))
      return;
  } while (left > 0);
}

bool TEntryFeed::BeingTaken(std::size_t index) {
  std::lock_guard lock(FMutex);
  return index == FTaken;
}

void TEntryFeed::NoteHeldBack(std::size_t bytes) {
  std::size_t peak = FPeakHeldBack.load(std::memory_order_relaxed);
  while (bytes > peak &&
         !FPeakHeldBack.compare_exchange_weak(peak, bytes, std::memory_order_relaxed)) {
  }
}

// The entry being taken may always have a few pieces waiting, whatever waits behind it:
// otherwise the entries read ahead would hold its thread to one piece at a time.
bool TEntryFeed::Fits(std::size_t index, std::size_t size) const {
  if (FQueued + size <= kBudget) return true;
  if (index != FTaken) return false;
  const std::deque<TPiece>& slot = FSlots.front();
  return slot.empty() || (slot.size() < kHeadPieces && size <= kPieceSize);
}

bool TEntryFeed::Push(std::size_t index, TPiece piece) {
  std::unique_lock lock(FMutex);
  FChanged.wait(lock, [&] { return FStop || Fits(index, piece.Bytes.size()); });
  if (FStop) return false;
  FQueued += piece.Bytes.size();
  FSlots[index - FTaken].push_back(std::move(piece));
  FChanged.notify_all();
  return true;
}

TEntryFeed::TPiece TEntryFeed::Pop() {
  if (FFailure) std::rethrow_exception(FFailure);
  std::unique_lock lock(FMutex);
  FChanged.wait(lock, [&] { return !FSlots.empty() && !FSlots.front().empty(); });
  TPiece piece = std::move(FSlots.front().front());
  FSlots.front().pop_front();
  FQueued -= piece.Bytes.size();
  if (piece.Last) {
    FSlots.pop_front();
    ++FTaken;
  }
  FChanged.notify_all();
  if (piece.Failure) {
    // No reading thread goes on past this entry; whoever asks again meets the same failure.
    FFailure = piece.Failure;
    std::rethrow_exception(FFailure);
  }
  return piece;
}

void TEntryFeed::Expect(std::string_view name) {
  if (FNext >= FPlan.size() || FPlan[FNext].Name != name)
    throw std::logic_error("import takes an entry out of its planned order");
  ++FNext;
}

void TEntryFeed::TakeInPieces(std::string_view name,
                              const std::function<void(std::string_view)>& write) {
  Expect(name);
  for (;;) {
    TPiece piece = Pop();
    if (piece.Rewriter) FRewriter = std::move(piece.Rewriter);
    if (piece.Raw) {
      piece.Bytes = piece.Last ? FRewriter->WriteLast(std::move(piece.Bytes))
                               : FRewriter->Write(std::move(piece.Bytes));
      NoteHeldBack(FRewriter->HeldBack());
    }
    if (piece.Last) FRewriter.reset();
    write(piece.Bytes);
    FStoredTaken += piece.Stored;
    if (FBytes) FBytes(FStoredTaken, FStoredTotal);
    if (piece.Last) return;
  }
}

std::string TEntryFeed::TakeWhole(std::string_view name) {
  std::string whole;
  TakeInPieces(name, [&](std::string_view piece) { whole += piece; });
  return whole;
}

// The pieces must still be drained, or the next entry taken would receive them.
void TEntryFeed::Skip(std::string_view name) {
  TakeInPieces(name, [](std::string_view) {});
}
