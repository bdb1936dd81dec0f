#include "storage/import/entry_feed.h"

#include <algorithm>
#include <stdexcept>

#include "base/zip_read.h"
#include "paths/json_rewrite.h"
#include "storage/package/package_reader.h"
#include "storage/package/session_rewrite.h"

namespace {

std::uint64_t StoredTotal(const TImportPackage& package, const std::vector<TPlannedEntry>& plan) {
  std::uint64_t total = 0;
  for (const TPlannedEntry& entry : plan) total += package.StoredSize(entry.Name);
  return total;
}

}  // namespace

TEntryFeed::TEntryFeed(TImportPackage& package, const TPathMapper& mapper,
                       std::vector<TPlannedEntry> plan, TBytesProc bytes)
    : package_(package),
      mapper_(mapper),
      plan_(std::move(plan)),
      bytes_(std::move(bytes)),
      storedTotal_(StoredTotal(package_, plan_)),
      thread_([this] { Run(); }) {}

TEntryFeed::~TEntryFeed() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void TEntryFeed::Run() {
  try {
    for (const TPlannedEntry& entry : plan_) {
      {
        std::lock_guard lock(mutex_);
        if (stop_) return;
      }
      Produce(entry);
    }
  } catch (...) {
    // Reading ends here; the import meets the failure where it takes this entry.
    Push({{}, true, std::current_exception()});
  }
}

void TEntryFeed::Produce(const TPlannedEntry& entry) {
  if (entry.Use == TEntryUse::Session) {
    Push({RewriteSessionJson(package_.ReadEntry(entry.Name), mapper_), true, nullptr,
          package_.StoredSize(entry.Name)});
    return;
  }
  TImportPackage::TEntryStream source = package_.OpenEntry(entry.Name);
  // A JSON entry is rewritten as it is read, piece by piece, with the lexer's state carried
  // from one piece to the next: a line of any length is read once and never kept whole.
  const bool json = entry.Use == TEntryUse::Json;
  TJsonPathStream rewriter(mapper_);
  const std::uint64_t stored = package_.StoredSize(entry.Name);
  std::uint64_t storedPushed = 0;
  std::int64_t left = source.Size;
  do {
    const auto want = static_cast<std::size_t>(
        std::min<std::int64_t>(left, static_cast<std::int64_t>(kPieceSize)));
    std::string piece(want, '\0');
    ReadExact(*source.Stream, piece.data(), want);
    left -= static_cast<std::int64_t>(want);
    const bool last = left == 0;
    if (json) {
      piece = last ? rewriter.WriteLast(std::move(piece)) : rewriter.Write(std::move(piece));
      NoteHeldBack(rewriter.HeldBack());
    }
    if (piece.empty() && !last) continue;  // all of it held back
    const auto size = static_cast<std::uint64_t>(source.Size);
    const std::uint64_t storedNow =
        last ? stored : zip::StoredShare(stored, size, size - static_cast<std::uint64_t>(left));
    const std::uint64_t share = storedNow - std::min(storedNow, storedPushed);
    storedPushed += share;
    if (!Push({std::move(piece), last, nullptr, share})) return;
  } while (left > 0);
}

void TEntryFeed::NoteHeldBack(std::size_t bytes) {
  if (bytes > peakHeldBack_.load(std::memory_order_relaxed))
    peakHeldBack_.store(bytes, std::memory_order_relaxed);
}

bool TEntryFeed::Push(TPiece piece) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] {
    return stop_ || queue_.empty() || queued_ + piece.Bytes.size() <= kBudget;
  });
  if (stop_) return false;
  queued_ += piece.Bytes.size();
  queue_.push_back(std::move(piece));
  changed_.notify_all();
  return true;
}

TEntryFeed::TPiece TEntryFeed::Pop() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return !queue_.empty(); });
  TPiece piece = std::move(queue_.front());
  queue_.pop_front();
  queued_ -= piece.Bytes.size();
  changed_.notify_all();
  if (piece.Failure) {
    // The reading thread has ended; whoever asks again meets the same failure.
    queue_.push_front({{}, true, piece.Failure});
    std::rethrow_exception(piece.Failure);
  }
  return piece;
}

void TEntryFeed::Expect(std::string_view name) {
  if (next_ >= plan_.size() || plan_[next_].Name != name)
    throw std::logic_error("import takes an entry out of its planned order");
  ++next_;
}

void TEntryFeed::TakeInPieces(std::string_view name,
                              const std::function<void(std::string_view)>& write) {
  Expect(name);
  for (;;) {
    const TPiece piece = Pop();
    write(piece.Bytes);
    storedTaken_ += piece.Stored;
    if (bytes_) bytes_(storedTaken_, storedTotal_);
    if (piece.Last) return;
  }
}

std::string TEntryFeed::TakeWhole(std::string_view name) {
  std::string whole;
  TakeInPieces(name, [&](std::string_view piece) { whole += piece; });
  return whole;
}

void TEntryFeed::Skip(std::string_view name) {
  TakeInPieces(name, [](std::string_view) {});
}
