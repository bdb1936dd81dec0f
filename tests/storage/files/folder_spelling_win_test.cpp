// Folders found whatever spelling of their names, composed or decomposed, the disk holds: real
// folders under Wine, which like Windows keeps the spelling it was given.
#include <gtest/gtest.h>

#include <string>

#include "storage/files/folder_spelling.h"
#include "storage/files/fs.h"
#include "tests/storage/win_util.h"
#include "tests/support/test_helpers.h"

namespace {

const std::string kBueroNfc = "B\xC3\xBCro";
const std::string kBueroNfd = "Bu\xCC\x88ro";
const std::string kUebungNfc =
    "\xC3\x9C"
    "bung";
const std::string kUebungNfd =
    "U\xCC\x88"
    "bung";

TEST(FolderSpelling, FindsAFolderInEitherSpellingAndNoOther) {
  testsupport::TempDir temp;
  const std::string root = temp.Str();
  // As a copy from a Mac leaves it, and as a folder made here is spelt.
  wintest::MakeFolder(root + "\\Mac\\" + kBueroNfd + "\\" + kUebungNfd);
  wintest::MakeFolder(root + "\\Hier\\" + kBueroNfc + "\\" + kUebungNfc);
  wintest::PutFile(root + "\\Hier\\" + kBueroNfc + "\\Datei.txt", "");
  // The test means something only when the system keeps the two spellings apart.
  ASSERT_FALSE(IsFolder(root + "\\Mac\\" + kBueroNfc));
  ASSERT_FALSE(IsFolder(root + "\\Hier\\" + kBueroNfd));

  const struct {
    const char* name;
    std::string path;
    bool found;
  } rows[] = {
      {"composed, as on disk", root + "\\Hier\\" + kBueroNfc, true},
      {"composed, decomposed on disk", root + "\\Mac\\" + kBueroNfc, true},
      {"decomposed, composed on disk", root + "\\Hier\\" + kBueroNfd, true},
      {"several names, mixed spellings and letter case, trailing separator",
       root + "\\MAC\\" + kBueroNfc + "\\" + kUebungNfd + "\\", true},
      {"forward slashes", root + "\\Mac/" + kBueroNfc + "/" + kUebungNfc, true},
      {"missing below a found one", root + "\\Mac\\" + kBueroNfc + "\\Fehlt", false},
      {"another name", root + "\\Mac\\Buero", false},
      {"a file is no folder", root + "\\Hier\\" + kBueroNfd + "\\Datei.txt", false},
      {"a name the system refuses", root + "\\Hier\\" + kBueroNfd + "\\a<b", false},
      {"no full path", kBueroNfc, false},
  };
  for (const auto& row : rows)
    EXPECT_EQ(IsFolderInAnySpelling(row.path), row.found) << row.name << ": " << row.path;
}

}  // namespace
