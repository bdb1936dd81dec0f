#pragma once
// How the long jobs (export, import, relink, the package check) report and how they are asked
// to stop. Every part is called or asked on the job's thread; handing a report to the window's
// thread is the callback's task.
#include <atomic>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "base/error.h"
#include "base/text.h"

// One German text per step.
using TProgressProc = std::function<void(const std::string& text)>;
// Bytes done of the job's total, as often as a block or piece is through.
using TBytesProc = std::function<void(std::uint64_t done, std::uint64_t total)>;

// A job's reports and its stop request; any part may be empty.
struct TJobProgress {
  TProgressProc Text;
  TBytesProc Bytes;
  // Set by another thread: the job stops at its next safe point (export: the next block,
  // import: before the next session).
  const std::atomic<bool>* Stop = nullptr;

  TJobProgress() = default;
  // Most callers want the texts alone.
  template <class F>
  requires std::constructible_from<TProgressProc, F> TJobProgress(F AText)
      : Text(std::move(AText)) {}

  void Step(const std::string& text) const {
    if (Text) Text(text);
  }
  void Advance(std::uint64_t done, std::uint64_t total) const {
    if (Bytes) Bytes(done, total);
  }
  bool StopAsked() const { return Stop && Stop->load(std::memory_order_relaxed); }
};

// done of total in thousandths, 0 to 1000, as a bar shows it; a total of 0 counts as nothing
// done, and done beyond the total (a file that grew) as all. Exact (rounded down), so it never
// goes back while done grows.
inline int Permille(std::uint64_t done, std::uint64_t total) {
  if (total == 0) return 0;
  if (done >= total) return 1000;
  if (done <= UINT64_MAX / 1000) return static_cast<int>(done * 1000 / total);
  // The product would overflow (beyond 2^54 bytes): three decimal digits by long division,
  // each as ten additions modulo total; rest < total throughout, so nothing overflows. An
  // approximation here would disagree with the exact branch above where the two meet.
  int permille = 0;
  std::uint64_t rest = done;
  for (int digit = 0; digit < 3; ++digit) {
    int value = 0;
    std::uint64_t next = 0;
    for (int i = 0; i < 10; ++i) {
      if (next >= total - rest) {
        next -= total - rest;
        ++value;
      } else {
        next += rest;
      }
    }
    permille = permille * 10 + value;
    rest = next;
  }
  return permille;
}

// A job that stopped because it was asked to: its message says what is left.
class TJobStopped : public TError {
public:
  using TError::TError;
};

// The step of a job that goes through sessions, export and import alike: "i/N: title".
inline std::string SessionProgressText(std::size_t position, std::size_t count,
                                       std::string_view title) {
  return text::Format("%d/%d: %s", {text::FormatCount(position), text::FormatCount(count), title});
}
