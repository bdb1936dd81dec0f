// The thousandths that a job's bar shows: exact, never past 1000, and never going back while
// the bytes done grow, up to sizes near 2^64.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "base/progress.h"

namespace {

constexpr std::uint64_t kMax = UINT64_MAX;
// The largest count whose product with 1000 still fits in 64 bits.
constexpr std::uint64_t kExactLimit = kMax / 1000;

TEST(JobProgress, PermilleOfDoneAndTotal) {
  struct Row {
    const char* name;
    std::uint64_t done, total;
    int expected;
  };
  const Row rows[] = {
      {"nothing of nothing", 0, 0, 0},
      {"a total of 0 counts as nothing done", 5, 0, 0},
      {"none done", 0, 100, 0},
      {"a third, rounded down", 1, 3, 333},
      {"two thirds, rounded down", 2, 3, 666},
      {"all but a byte is not all", 999999, 1000000, 999},
      {"all", 100, 100, 1000},
      {"a file that grew counts as all", 150, 100, 1000},
      {"beyond the total near 2^64", kMax, 1, 1000},
      {"all but a byte of 2^64 - 1", kMax - 1, kMax, 999},
      {"half of 2^64 - 1", kMax / 2, kMax, 499},
      // Regression: past 2^54 the count was approximated, one thousandth short here.
      {"exactly half of 2^63", std::uint64_t{1} << 62, std::uint64_t{1} << 63, 500},
      {"the first byte past the exact product", kExactLimit + 1, kExactLimit * 1000 / 3, 3},
      {"the last byte of the exact product", kExactLimit, kExactLimit * 1000 / 3, 3},
  };
  for (const Row& row : rows) EXPECT_EQ(Permille(row.done, row.total), row.expected) << row.name;
}

// Regression: where the exact product ends (done past 2^64 / 1000), the approximation gave one
// thousandth less than the byte before, and the bar went back.
TEST(JobProgress, PermilleNeverGoesBack) {
  const std::vector<std::uint64_t> totals = {1000,
                                             7919,
                                             kExactLimit,
                                             kExactLimit + 1,
                                             kExactLimit * 1000 / 3,
                                             kExactLimit * 7,
                                             (kMax / 3) * 2,
                                             kMax - 1,
                                             kMax};
  for (const std::uint64_t total : totals) {
    SCOPED_TRACE(total);
    std::vector<std::uint64_t> points;
    for (std::uint64_t i = 0; i <= 2000; ++i) points.push_back(total / 2000 * i);
    // Every byte around the end of the exact product, where two ways of counting meet.
    for (std::uint64_t d = kExactLimit - 50; d <= kExactLimit + 50; ++d) points.push_back(d);
    points.push_back(total - 1);
    points.push_back(total);
    std::sort(points.begin(), points.end());
    int last = 0;
    for (const std::uint64_t done : points) {
      const int now = Permille(done, total);
      ASSERT_GE(now, last) << "done " << done;
      ASSERT_LE(now, done < total ? 999 : 1000) << "done " << done;
      last = now;
    }
    EXPECT_EQ(last, 1000);
  }
}

}  // namespace
