// The backup folders' names: which are ours, and their order.
#include <gtest/gtest.h>

#include "storage/restore/restore.h"

namespace {

TEST(BackupNames, OnlyTheNamesTheRunsGive) {
  // A name is the prefix, an eight-digit date, a six-digit time and, if needed, a number from 2
  // up; 12 shows that the number may have several digits.
  for (const char* name :
       {"mappenzug-20270105-050100", "mappenzug-20270105-050100-2", "mappenzug-20270105-050100-12"})
    EXPECT_TRUE(IsBackupFolderName(name)) << name;
  // The number 1 is refused because the bare name already stands for the first folder, and 02
  // because of its leading zero. A name with a path tail must fail, since names are joined to the
  // backups folder.
  for (const char* name :
       {"", "..", "mappenzug-", "mappenzug-2027010-050100", "mappenzug-20270105-05010",
        "mappenzug-20270105-050100-", "mappenzug-20270105-050100-1", "mappenzug-20270105-050100-02",
        "mappenzug-20270105-050100\\..", "Mappenzug-20270105-050100x",
        "mappenzug-umhaengen-20270105-050100"})
    EXPECT_FALSE(IsBackupFolderName(name)) << name;
}

// Time decides before the number: 050101 beats 050100-9. Numbers compare by value, so 10 beats 9
// although it sorts lower as text.
TEST(BackupNames, LaterRunsComeFirst) {
  EXPECT_TRUE(IsNewerBackup("mappenzug-20270105-050101", "mappenzug-20270105-050100-9"));
  EXPECT_TRUE(IsNewerBackup("mappenzug-20270105-050100-10", "mappenzug-20270105-050100-9"));
  EXPECT_TRUE(IsNewerBackup("mappenzug-20270105-050100-2", "mappenzug-20270105-050100"));
  EXPECT_FALSE(IsNewerBackup("mappenzug-20270105-050100", "mappenzug-20270105-050100-2"));
}

TEST(BackupNames, TheSummarySaysOneFileInTheSingular) {
  EXPECT_EQ(RestoreSummaryText(1, 2, 0, false),
            "Wiederhergestellt: 1 Datei zurückgelegt, 2 Dateien entfernt, 0 Dateien behalten.");
  // Zero takes the plural; the last argument selects the dry-run wording.
  EXPECT_EQ(RestoreSummaryText(0, 1, 1, true),
            "Die Wiederherstellung würde 0 Dateien zurücklegen, 1 Datei entfernen und 1 Datei "
            "behalten. Es wurde nichts geschrieben.");
}

}  // namespace
