// Which of a job's reports the window shows: one per thousandth of the bar, the first always,
// and never one that moves the bar back.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "ui/progress_meter.h"

namespace {

constexpr std::uint64_t kMax = UINT64_MAX;

TEST(ProgressThrottle, LetsThroughWhatMovesTheBar) {
  using TReport = std::pair<std::uint64_t, std::uint64_t>;  // done, total
  struct Row {
    const char* name;
    std::vector<TReport> reports;
    std::vector<bool> shown;
  };
  const Row rows[] = {
      {"the first report, even of nothing", {{0, 100}}, {true}},
      {"within one thousandth held back", {{0, 10000}, {5, 10000}, {9, 10000}, {10, 10000}},
       {true, false, false, true}},
      {"a total of 0 once", {{0, 0}, {7, 0}}, {true, false}},
      {"all, then beyond the total", {{99, 100}, {100, 100}, {150, 100}}, {true, true, false}},
      {"near 2^64", {{0, kMax}, {kMax / 1000, kMax}, {kMax / 1000 + 1, kMax}, {kMax / 2, kMax},
                     {kMax - 1, kMax}, {kMax, kMax}},
       {true, false, true, true, true, true}},
  };
  for (const Row& row : rows) {
    TProgressThrottle throttle;
    std::vector<bool> shown;
    for (const auto& [done, total] : row.reports) shown.push_back(throttle.Changed(done, total));
    EXPECT_EQ(shown, row.shown) << row.name;
  }
}

// A job of any size that reports every block shows each thousandth once, in order.
TEST(ProgressThrottle, EachThousandthOnceAndInOrder) {
  for (const std::uint64_t total :
       {std::uint64_t{1000}, std::uint64_t{123457}, kMax / 1000 * 1000 / 3, kMax - 1, kMax}) {
    SCOPED_TRACE(total);
    TProgressThrottle throttle;
    std::vector<int> shown;
    const std::uint64_t step = total / 7001 + 1;
    for (std::uint64_t done = 0;; done = done > total - step ? total : done + step) {
      if (throttle.Changed(done, total)) shown.push_back(Permille(done, total));
      if (done == total) break;
    }
    ASSERT_EQ(shown.size(), 1001u);
    for (std::size_t i = 0; i < shown.size(); ++i) ASSERT_EQ(shown[i], static_cast<int>(i));
  }
}

}  // namespace
