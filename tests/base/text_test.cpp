/*
 * Checks the text helpers on small inputs with results written out by hand. Strings are held as
 * UTF-8, yet lengths, cuts and ordering are measured in UTF-16 units, so many inputs are chosen to
 * make the two encodings disagree. Further tests cover the repair of invalid bytes, ASCII-only
 * case, trimming, line ends and German counts. The tests share only a constant and can run in any
 * order.
 */
#include "base/text.h"

#include <gtest/gtest.h>

namespace {

// "😀" lies outside the BMP: one character, four UTF-8 bytes, two UTF-16 code units.
const std::string kSmiley = "😀";

TEST(Text, Utf16CountsAndCuts) {
  // Seven bytes but six units, as ü takes two bytes and one unit.
  EXPECT_EQ(text::Utf16Length("Jürgen"), 6u);
  EXPECT_EQ(text::Utf16Length("a" + kSmiley), 3u);
  EXPECT_EQ(text::Utf16Prefix("Jürgen", 2), "Jü");
  // A character that would straddle the cut stays out whole.
  EXPECT_EQ(text::Utf16Prefix("a" + kSmiley + "b", 2), "a");
  EXPECT_EQ(text::Utf16Prefix("a" + kSmiley + "b", 3), "a" + kSmiley);
}

TEST(Text, Utf16RoundTripKeepsLoneSurrogates) {
  // 0xD800 is followed by a plain letter and so has no partner, yet it must come back; 0xD83D and
  // 0xDE00 form a pair.
  const std::u16string units = {u'a', 0xD800, u'b', 0xD83D, 0xDE00};
  EXPECT_EQ(text::ToUtf16(text::FromUtf16(units)), units);
  EXPECT_EQ(text::FromUtf16(text::ToUtf16("é" + kSmiley)), "é" + kSmiley);
}

TEST(Text, CompareUtf16OrdersByCodeUnitsNotBytes) {
  // U+FF21 (fullwidth A) sorts after a surrogate pair in UTF-16, before it in UTF-8 bytes.
  const std::string fullwidthA = "Ａ";
  // By units 0xFF21 is above 0xD83D; by bytes 0xEF is below 0xF0.
  EXPECT_GT(text::CompareUtf16(fullwidthA, kSmiley), 0);
  EXPECT_LT(std::string_view(fullwidthA).compare(kSmiley), 0);
  // No case folding: B (0x42) comes before a (0x61).
  EXPECT_LT(text::CompareUtf16("B.txt", "a.txt"), 0);
  EXPECT_LT(text::CompareUtf16("ab", "abc"), 0);
  EXPECT_EQ(text::CompareUtf16("abc", "abc"), 0);
}

// Each longest part that could begin a character becomes one U+FFFD. E2 82 is a good beginning and
// gives one; in ED A0 80 the A0 may not follow ED, so all three bytes count singly. Valid text
// comes back unchanged.
TEST(Text, ValidUtf8) {
  const std::string fffd = "�";
  struct Row {
    const char* name;
    std::string bytes;
    bool valid;
    std::string readable;  // RepairUtf8
  };
  const Row rows[] = {
      {"ascii", "abc", true, "abc"},
      {"umlaut", "ü", true, "ü"},
      {"four bytes", kSmiley, true, kSmiley},
      {"U+FFFD itself", fffd, true, fffd},
      {"overlong slash: two stray bytes", "\xC0\xAF", false, fffd + fffd},
      {"encoded surrogate: the lead stops at its second byte", "\xED\xA0\x80", false,
       fffd + fffd + fffd},
      {"above U+10FFFF", "\xF4\x90\x80\x80", false, fffd + fffd + fffd + fffd},
      {"truncated: one character cut short", "\xE2\x82", false, fffd},
      {"lone continuation", "\x80", false, fffd},
      {"cut lead before valid text", "a\xE3/ü", false, "a" + fffd + "/ü"},
      {"cut four-byte character before ASCII", "\xF0\x9F\x98.", false, fffd + "."},
      {"latin-1 umlaut", "M\xFCller", false, "M" + fffd + "ller"},
      {"cut three-byte sequence is one part", "a\xE2\x82z", false, "a" + fffd + "z"},
      {"cut at the end", "a\xF0\x9F\x98", false, "a" + fffd},
      {"lone continuations", "\x80\x80", false, fffd + fffd},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(text::IsValidUtf8(row.bytes), row.valid) << row.name;
    EXPECT_EQ(text::RepairUtf8(row.bytes), row.readable) << row.name;
  }
}

TEST(Text, AsciiOnlyCaseAndTrim) {
  // Ä has a lower-case form but lies outside ASCII, so it stays.
  EXPECT_EQ(text::AsciiLower("ÄBC"), "Äbc");
  EXPECT_TRUE(text::EndsWithIgnoreAsciiCase("Paket.ZIP", ".zip"));
  // The control character \x01 is trimmed like a space, while the inner space stays.
  EXPECT_EQ(text::Trim(" \t\r\nx y\x01 "), "x y");
  // Arguments are strings even for %d, and are used in order.
  EXPECT_EQ(text::Format("%d Sitzungen exportiert: %s", {"3", "C:\\a.zip"}),
            "3 Sitzungen exportiert: C:\\a.zip");
}

TEST(Text, WithCrLfKeepsExistingPairs) {
  EXPECT_EQ(text::WithCrLf("a\nb\r\nc\n\n"), "a\r\nb\r\nc\r\n\r\n");
  // The \n gains a \r before it; the final \r has no \n after it and stays alone.
  EXPECT_EQ(text::WithCrLf("\n\r"), "\r\n\r");
}

// Regression: "2364 Einträge geprüft", where German writes 2.364.
TEST(Text, FormatCountGroupsThousandsAsGermanDoes) {
  struct Row {
    std::uint64_t count;
    const char* expected;
  };
  // Groups are counted from the right, so 100000 gets one dot and none in front. The last row is
  // the largest 64-bit value.
  const Row rows[] = {{0, "0"},
                      {999, "999"},
                      {1000, "1.000"},
                      {2364, "2.364"},
                      {99999, "99.999"},
                      {100000, "100.000"},
                      {1234567, "1.234.567"},
                      {18446744073709551615ull, "18.446.744.073.709.551.615"}};
  for (const Row& row : rows) EXPECT_EQ(text::FormatCount(row.count), row.expected) << row.count;
}

// Regression: "1 Sitzungen exportiert", "(1 Sitzungen)", "1 Dateien neu".
TEST(Text, CountTakesTheSingularForOne) {
  struct Row {
    std::uint64_t count;
    std::string sessions, files, entries, problems;
  };
  // Only exactly 1 takes the singular: 0 is plural, and so is 1000001 despite its last digit.
  const Row rows[] = {
      {0, "0 Sitzungen", "0 Dateien", "0 Einträge", "0 Probleme"},
      {1, "1 Sitzung", "1 Datei", "1 Eintrag", "1 Problem"},
      {2, "2 Sitzungen", "2 Dateien", "2 Einträge", "2 Probleme"},
      {2364, "2.364 Sitzungen", "2.364 Dateien", "2.364 Einträge", "2.364 Probleme"},
      {1000001, "1.000.001 Sitzungen", "1.000.001 Dateien", "1.000.001 Einträge",
       "1.000.001 Probleme"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(text::Sessions(row.count), row.sessions);
    EXPECT_EQ(text::Files(row.count), row.files);
    EXPECT_EQ(text::Entries(row.count), row.entries);
    EXPECT_EQ(text::Problems(row.count), row.problems);
  }
}

}  // namespace
