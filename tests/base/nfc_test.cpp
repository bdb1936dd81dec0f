#include "base/nfc.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// u8 spellings of the marks, so that the decomposed forms are visible in the source.
const std::string kDiaeresis = "\xCC\x88";   // U+0308
const std::string kAcute = "\xCC\x81";       // U+0301
const std::string kMacron = "\xCC\x84";      // U+0304
const std::string kDotBelow = "\xCC\xA3";    // U+0323
const std::string kCircumflex = "\xCC\x82";  // U+0302
const std::string kCedilla = "\xCC\xA7";     // U+0327

TEST(Nfc, ComposesWhatMacOsDecomposes) {
  struct Row {
    std::string given;
    std::string expected;
  };
  const Row rows[] = {
      {"/Users/demo/Bu" + kDiaeresis + "ro", "/Users/demo/Büro"},
      {"A" + kDiaeresis + "O" + kDiaeresis + "U" + kDiaeresis + "a" + kDiaeresis, "ÄÖÜä"},
      {"Cafe" + kAcute, "Café"},
      {"Franc" + kCedilla + "ois", "François"},
      // Two levels: Ü and a macron compose again (Latin Extended-B).
      {"U" + kDiaeresis + kMacron, "Ǖ"},
      // Marks out of canonical order: the dot below (class 220) goes first, then both compose
      // (Latin Extended Additional).
      {"e" + kCircumflex + kDotBelow, "ệ"},
      // A composed letter with one more mark decomposes and composes again.
      {"ê" + kDotBelow, "ệ"},
      // A mark that composes with nothing stays, after the letter it belongs to.
      {"q" + kDiaeresis, "q" + kDiaeresis},
      {kDiaeresis + "a", kDiaeresis + "a"},
      // Already composed and plain texts come back as they are.
      {"C:\\Users\\Jürgen\\Büro", "C:\\Users\\Jürgen\\Büro"},
      {"", ""},
      {"Zo\xC3\xAB 😀", "Zoë 😀"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(text::ToNfc(row.given), row.expected) << row.given;
    EXPECT_EQ(text::IsNfc(row.given), row.given == row.expected) << row.given;
    EXPECT_TRUE(text::IsNfc(row.expected)) << row.expected;
  }
}

TEST(Nfc, TextsWithoutMarksStayByteForByte) {
  // Invalid bytes are not repaired where nothing is to be composed.
  const std::string invalid = "a\xFF\xC3(b";
  EXPECT_EQ(text::ToNfc(invalid), invalid);
  EXPECT_TRUE(text::IsNfc(invalid));
}

}  // namespace
