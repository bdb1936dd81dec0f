// Times and sizes in the user's time zone and regional settings; ctest runs the test programs
// as a German user in Berlin.
#include <gtest/gtest.h>

#include "jobs/export_columns_win.h"
#include "jobs/local_time_win.h"
#include "storage/local/catalogue.h"

namespace {

TEST(FormatWin, TimestampInLocalTime) {
  struct Row {
    const char* name;
    std::int64_t ms;
    std::string expected;
  };
  const Row rows[] = {
      {"zero", 0, "–"},
      {"negative", -5, "–"},
      {"winter time", 1700000000000, "14.11.2023 23:13"},
      {"summer time", 1720000000000, "03.07.2024 11:46"},
      {"below a second", 999, "01.01.1970 01:00"},
      {"too large for a date", INT64_MAX, "–"},
      // Regression: the year 10000 and later printed five digits.
      {"year 10000", 253402300800000, "–"},
      {"last hour of 9999", 253402293600000, "31.12.9999 23:00"},
  };
  for (const auto& row : rows) EXPECT_EQ(FormatTimestamp(row.ms), row.expected) << row.name;
}

TEST(FormatWin, ExportColumns) {
  TLocalSession s;
  s.Title = "Bericht";
  s.Cwd = "C:\\Work\\demo\\";
  s.LastActivity = 1700000000000;
  s.Size = 1234567890;
  s.IsArchived = true;
  s.Transcripts.push_back({"t", "k", "f", ""});
  const std::array<std::string, 5> expected = {"Bericht", "demo", "14.11.2023 23:13", "1,23 GB",
                                               "archiviert"};
  EXPECT_EQ(ExportColumnTexts(s), expected);
}

}  // namespace
