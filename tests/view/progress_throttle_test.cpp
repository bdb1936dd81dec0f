// Which of a job's reports the window shows: one per thousandth of the bar, the first always,
// and never one that moves the bar back; the line beside the bar and its estimate of the time
// left.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "storage/files/fs.h"
#include "view/progress_throttle.h"

namespace {

constexpr std::uint64_t kMax = UINT64_MAX;

TEST(ProgressThrottle, LetsThroughWhatMovesTheBar) {
  using TReport = std::pair<std::uint64_t, std::uint64_t>;  // done, total
  struct Row {
    const char* name;
    std::vector<TReport> reports;
    std::vector<bool> shown;
  };
  // Progress counts in whole thousandths, rounded down: of 10000, 9 is still 0 and 10 is 1. kMax /
  // 1000 drops a remainder and so stays just under the first thousandth, which one more reaches. A
  // plain done * 1000 would overflow in these rows.
  const Row rows[] = {
      {"the first report, even of nothing", {{0, 100}}, {true}},
      {"within one thousandth held back",
       {{0, 10000}, {5, 10000}, {9, 10000}, {10, 10000}},
       {true, false, false, true}},
      {"a total of 0 once", {{0, 0}, {7, 0}}, {true, false}},
      {"all, then beyond the total", {{99, 100}, {100, 100}, {150, 100}}, {true, true, false}},
      {"near 2^64",
       {{0, kMax},
        {kMax / 1000, kMax},
        {kMax / 1000 + 1, kMax},
        {kMax / 2, kMax},
        {kMax - 1, kMax},
        {kMax, kMax}},
       {true, false, true, true, true, true}},
  };
  for (const Row& row : rows) {
    // The throttle remembers earlier reports, so each row needs a fresh one.
    TProgressThrottle throttle;
    std::vector<bool> shown;
    for (const auto& [done, total] : row.reports) shown.push_back(throttle.Changed(done, total));
    EXPECT_EQ(shown, row.shown) << row.name;
  }
}

// A job of any size that reports every block shows each thousandth once, in order.
TEST(ProgressThrottle, EachThousandthOnceAndInOrder) {
  // No total is below 1000, as a smaller one could not stop at every thousandth.
  for (const std::uint64_t total :
       {std::uint64_t{1000}, std::uint64_t{123457}, kMax / 1000 * 1000 / 3, kMax - 1, kMax}) {
    SCOPED_TRACE(total);
    TProgressThrottle throttle;
    std::vector<int> shown;
    // Some 7000 steps give about seven reports per thousandth, so none is leapt over; for a total
    // of 1000 the step is 1.
    const std::uint64_t step = total / 7001 + 1;
    // Comparing with total - step avoids done + step, which near kMax could wrap past 2^64 to a
    // small value. The last step is cut to land exactly on total, and the break comes after that
    // report so that it still counts.
    for (std::uint64_t done = 0;; done = done > total - step ? total : done + step) {
      if (throttle.Changed(done, total)) shown.push_back(Permille(done, total));
      if (done == total) break;
    }
    // 0 to 1000 makes 1001 values; with that count, shown[i] == i rules out gaps, repeats and
    // steps back.
    ASSERT_EQ(shown.size(), 1001u);
    for (std::size_t i = 0; i < shown.size(); ++i) ASSERT_EQ(shown[i], static_cast<int>(i));
  }
}

}  // namespace

namespace {

// The expected texts need the comma as decimal mark. Units are powers of ten: 290000000 bytes are
// 290,0 MB.
std::string Size(std::int64_t bytes) { return FormatSizeWith(bytes, ","); }

TEST(ProgressText, PercentAmountsAndTimeLeft) {
  struct Row {
    const char* name;
    std::uint64_t done, total;
    std::optional<std::uint64_t> left;
    std::string expected;
  };
  // Rounding down keeps 100 % for a finished count. An amount above the total is capped, so 3000
  // of 2000 reads as 2 KB of 2 KB.
  const Row rows[] = {
      {"no estimate yet", 0, 290000000, std::nullopt, "0 % · 0 Byte von 290,0 MB"},
      {"with an estimate", 121800000, 290000000, 60,
       "42 % · 121,8 MB von 290,0 MB · noch etwa 1 Minute"},
      {"whole percents, rounded down", 999, 1000, 5,
       "99 % · 999 Byte von 1 KB · noch etwa 5 Sekunden"},
      {"all done", 2500000000, 2500000000, std::nullopt, "100 % · 2,50 GB von 2,50 GB"},
      {"a file that grew counts as all", 3000, 2000, std::nullopt, "100 % · 2 KB von 2 KB"},
      {"nothing to do", 0, 0, std::nullopt, ""},
  };
  for (const Row& row : rows)
    EXPECT_EQ(ProgressText(row.done, row.total, row.left, Size), row.expected) << row.name;
  // A count that is no bytes (thousandths over two halves) shows no amounts.
  EXPECT_EQ(ProgressText(420, 1000, 720, {}), "42 % · noch etwa 12 Minuten");
}

TEST(ProgressText, TimeLeftAsAUserReadsIt) {
  struct Row {
    std::uint64_t seconds;
    std::string expected;
  };
  // Below 55 seconds the time goes up to the next multiple of five, at least 5: 6 gives 10. From
  // 55 on it is rounded to the nearest minute, and the hour is chosen after that, so 59 minutes 30
  // reads as one hour, not as 60 minutes.
  const Row rows[] = {
      {0, "noch etwa 5 Sekunden"},
      {3, "noch etwa 5 Sekunden"},
      {6, "noch etwa 10 Sekunden"},
      {50, "noch etwa 50 Sekunden"},
      {54, "noch etwa 55 Sekunden"},
      {55, "noch etwa 1 Minute"},
      {89, "noch etwa 1 Minute"},
      {90, "noch etwa 2 Minuten"},
      {59 * 60 + 29, "noch etwa 59 Minuten"},
      {59 * 60 + 30, "noch etwa 1 Stunde"},
      {61 * 60, "noch etwa 1 Stunde und 1 Minute"},
      {125 * 60, "noch etwa 2 Stunden und 5 Minuten"},
      {180 * 60, "noch etwa 3 Stunden"},
  };
  for (const Row& row : rows) EXPECT_EQ(TimeLeftText(row.seconds), row.expected) << row.seconds;
}

TEST(TimeLeft, EstimatedFromThePaceOnceItSaysSomething) {
  using TReport = std::tuple<std::uint64_t, std::uint64_t, std::uint64_t>;  // done, total, ms
  struct Row {
    const char* name;
    std::vector<TReport> reports;
    std::optional<std::uint64_t> last;  // the estimate after the last report
  };
  const std::uint64_t mb = 1000000;
  // The estimate is time taken * amount left / amount done, counted from the first report: 10 MB
  // to 20 MB in 5 s leaves 80 MB, so 40 s. After the restart at 100, that report is the new base:
  // 200 in 4 s leaves 700, so 14 s.
  const Row rows[] = {
      {"the first report alone", {{0, 100 * mb, 0}}, std::nullopt},
      {"too soon", {{0, 100 * mb, 0}, {50 * mb, 100 * mb, 2999}}, std::nullopt},
      {"too little done", {{0, 100 * mb, 0}, {mb - 1, 100 * mb, 60000}}, std::nullopt},
      {"even pace: as long again as it took for as much",
       {{0, 100 * mb, 0}, {25 * mb, 100 * mb, 10000}},
       30},
      {"the pace since the first report, not since nothing",
       {{10 * mb, 100 * mb, 1000}, {20 * mb, 100 * mb, 6000}},
       40},
      {"rounded to whole seconds", {{0, 3000, 0}, {1000, 3000, 3001}}, 6},
      {"all done", {{0, 100 * mb, 0}, {100 * mb, 100 * mb, 9000}}, std::nullopt},
      // A relink counts its export and then its import: the second count starts anew.
      {"a count that starts again starts the estimate again",
       {{0, 1000, 0}, {900, 1000, 9000}, {100, 1000, 10000}, {200, 1000, 12000}},
       std::nullopt},
      {"and estimates from the new start",
       {{0, 1000, 0}, {900, 1000, 9000}, {100, 1000, 10000}, {300, 1000, 14000}},
       14},
      {"another total starts anew",
       {{0, 1000, 0}, {500, 1000, 5000}, {500, 2000, 6000}},
       std::nullopt},
      {"beyond 2^64 bytes times milliseconds",
       {{0, UINT64_MAX / 2, 0}, {UINT64_MAX / 4, UINT64_MAX / 2, 3600000}},
       3600},
  };
  for (const Row& row : rows) {
    TTimeLeft estimate;
    std::optional<std::uint64_t> left;
    // Each report overwrites the answer before it, so an estimate once given can be withdrawn by a
    // later report.
    for (const auto& [done, total, ms] : row.reports) left = estimate.Report(done, total, ms);
    EXPECT_EQ(left, row.last) << row.name;
  }
}

}  // namespace
