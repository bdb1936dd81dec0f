#include "view/window_texts.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

TEST(WindowTexts, FullStopRule) {
  struct Row {
    std::string message, expected;
  };
  const Row rows[] = {
      {"Datei fehlt", "Datei fehlt."},
      {"Fertig.", "Fertig."},
      {"Liste,", "Liste,"},
      {"Zeile ", "Zeile "},
      {"Frage?", "Frage?."},
      {"(1 GiB)", "(1 GiB)"},  // ")" lies below the full stop
      {"Anführung“", "Anführung“."},
      {"", "."},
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

TEST(WindowTexts, AccessKeys) {
  EXPECT_EQ(AccessKey("&Alle"), "a");
  EXPECT_EQ(AccessKey("Export-Datei ö&ffnen …"), "f");
  EXPECT_EQ(AccessKey("&Ölwechsel"), "ö");
  EXPECT_EQ(AccessKey("A && B &c"), "c");
  EXPECT_EQ(AccessKey("Ohne"), "");
  EXPECT_EQ(WithoutAccessMark("A && B &c"), "A & B c");
  EXPECT_EQ(WithoutAccessMark(kAccountLabel), "Ziel:  ");
  // A list's name is its label without the colon that leads to it.
  EXPECT_EQ(AccessibleName(kAccountLabel), "Ziel");
  EXPECT_EQ(AccessibleName(kImportListLabel), "Sitzungen in der Export-Datei");
  EXPECT_EQ(AccessibleName("A && B"), "A & B");

  // Every button, check box and label of a tab has its own key: a second one would only move
  // between the two.
  for (const auto& captions :
       {std::vector<std::string_view>(kExportTabCaptions.begin(), kExportTabCaptions.end()),
        std::vector<std::string_view>(kImportTabCaptions.begin(), kImportTabCaptions.end()),
        std::vector<std::string_view>(kRelinkTabCaptions.begin(), kRelinkTabCaptions.end())}) {
    std::set<std::string> keys;
    for (std::string_view caption : captions) {
      const std::string key = AccessKey(caption);
      EXPECT_FALSE(key.empty()) << caption;
      EXPECT_TRUE(keys.insert(key).second) << "key " << key << " twice, again in " << caption;
    }
  }
}

}  // namespace
