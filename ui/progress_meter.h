#pragma once
// How often the window shows a job's progress; portable, so it is tested in both trees.
#include <cstdint>

#include "base/progress.h"

// Lets a report through only when the bar would move: a job reports every block, the window
// needs a step only per thousandth.
class TProgressThrottle {
public:
  // True when done of total gives another thousandth than the last report let through.
  bool Changed(std::uint64_t done, std::uint64_t total) {
    const int now = Permille(done, total);
    if (now == last_) return false;
    last_ = now;
    return true;
  }

private:
  int last_ = -1;
};
