// Byte counts as text: decimal units, half away from zero, the given decimal separator.
#include <gtest/gtest.h>

#include "storage/files/fs.h"

namespace {

// Checks the rounding and the choice of unit at their edges, with the separator passed in so that
// regional settings play no part.
TEST(SizeText, FormatSizeWithGermanSeparator) {
  struct Row {
    const char* name;
    std::int64_t bytes;
    const char* expected;
  };
  // The unit follows from the unrounded count: 999999 is below 10^6, so it stays in KB and rounds
  // to 1000 KB instead of becoming 1,0 MB. KB has no decimals, MB one and GB two.
  const Row rows[] = {
      {"zero", 0, "0 Byte"},
      {"below a kilobyte", 999, "999 Byte"},
      {"rounds down", 1499, "1 KB"},
      {"half goes up", 1500, "2 KB"},
      {"the largest entry read or text rewritten, plus one: the limit the messages name",
       2147483648, "2,15 GB"},
      {"kilobytes stay below a megabyte", 999999, "1000 KB"},
      {"one megabyte", 1000000, "1,0 MB"},
      {"no switch to GB below 10^9", 999960000, "1000,0 MB"},
      {"gigabytes", 1234567890, "1,23 GB"},
      {"exact half of a decimal", 1250000, "1,3 MB"},
      {"exact half of a unit", 999500, "1000 KB"},
      // 1.005 is 1.00499999999999989... as a double: below the half on 18 digits.
      {"double just below the half", 1005000000, "1,00 GB"},
      {"largest count", INT64_MAX, "9223372036,85 GB"},
      {"negative", -5, "-5 Byte"},
  };
  for (const auto& row : rows) EXPECT_EQ(FormatSizeWith(row.bytes, ","), row.expected) << row.name;
}

// With a point instead of a comma, only the separator changes; digits and rounding stay the same.
TEST(SizeText, SeparatorIsTheGivenOne) {
  EXPECT_EQ(FormatSizeWith(1234567890, "."), "1.23 GB");
  EXPECT_EQ(FormatSizeWith(1500000, "."), "1.5 MB");
}

}  // namespace
