#pragma once
// How the window shows a job's progress: which reports it takes, the line beside the bar
// ("42 % · 120,0 MB von 290,0 MB · noch etwa 1 Minute") and the time left; portable, so it is
// tested in both trees.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "base/progress.h"

// Lets a report through only when the bar would move: a job reports every block, the window
// needs a step only per thousandth.
class TProgressThrottle {
public:
  // True when done of total gives another thousandth than the last report let through.
  bool Changed(std::uint64_t done, std::uint64_t total) {
    const int now = Permille(done, total);
    if (now == FLast) return false;
    FLast = now;
    return true;
  }

private:
  int FLast = -1;
};

// The time a job still needs, from its pace since its first report. A job that starts its count
// anew (relink: the export, then the import) starts the estimate anew too.
class TTimeLeft {
public:
  // A report of done of total bytes at nowMs (milliseconds of any steady clock): the seconds
  // left, or none while the job has run too briefly or done too little to tell, and once all
  // is done.
  std::optional<std::uint64_t> Report(std::uint64_t done, std::uint64_t total, std::uint64_t nowMs);

  // An estimate needs this long a run and this share of the whole done since the first report:
  // the first blocks of a job (opening files, the first deflate) say little about its pace.
  static constexpr std::uint64_t kMinRunMs = 3000;
  static constexpr int kMinPermille = 10;

private:
  bool FStarted = false;
  std::uint64_t FStartMs = 0;
  std::uint64_t FStartDone = 0;
  std::uint64_t FLastDone = 0;
  std::uint64_t FLastTotal = 0;
};

// "noch etwa 40 Sekunden" (in steps of 5 below a minute), "noch etwa 1 Minute", "noch etwa
// 12 Minuten", "noch etwa 1 Stunde und 5 Minuten": rounded as a user reads it, the singular
// for one.
std::string TimeLeftText(std::uint64_t seconds);

// The line beside the bar: the whole percent done, done and total in the program's size format
// (formatSize; none when empty, for a count that is no bytes), and the time left when there is
// an estimate. Empty for a total of 0.
std::string ProgressText(std::uint64_t done, std::uint64_t total,
                         std::optional<std::uint64_t> secondsLeft,
                         const std::function<std::string(std::int64_t bytes)>& formatSize);
