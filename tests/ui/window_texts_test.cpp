/*
 * Pins when a message gets a full stop, how the proposed package name is built and which file
 * names count as zip archives.
 */
#include "ui/window_texts.h"

#include <gtest/gtest.h>

namespace {

TEST(WindowTexts, FullStopRule) {
  struct Row {
    std::string message, expected;
  };
  // The last character decides by its code: "?" (0x3F) lies above "." (0x2E) and gets one, ","
  // (0x2C) and a blank (0x20) do not.
  const Row rows[] = {
      {"Datei fehlt", "Datei fehlt."},   {"Fertig.", "Fertig."},    {"Liste,", "Liste,"},
      {"Zeile ", "Zeile "},              {"Frage?", "Frage?."},     {"(1 GiB)", "(1 GiB)"},  // ")" lies below the full stop
      {"Anführung“", "Anführung“."},     {"", "."},
  };
  for (const auto& row : rows) EXPECT_EQ(WithFullStop(row.message), row.expected) << row.message;
}

TEST(WindowTexts, ProposedNameAndZipExtension) {
  EXPECT_EQ(ProposedPackageName({2026, 12, 6}), "Claude-Sitzungen-2026-12-06.zip");
  EXPECT_TRUE(HasZipExtension("C:\\x\\PAKET.ZIP"));
  EXPECT_TRUE(HasZipExtension("a.Zip"));
  EXPECT_FALSE(HasZipExtension("a.zip.bak"));
  EXPECT_FALSE(HasZipExtension("zip"));
  EXPECT_FALSE(HasZipExtension("a.7z"));
}

}  // namespace
