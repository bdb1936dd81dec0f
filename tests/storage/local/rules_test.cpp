// Rules of the catalogue and the running check that need no files: derived folders, account
// captions, project names and the image paths of command-line installations.
#include <gtest/gtest.h>

#include "storage/local/catalogue.h"
#include "storage/local/locations.h"
#include "storage/local/running.h"

namespace {

// The expected paths are put together from strings alone, so these folders need not exist on the
// machine that runs the test.
TEST(Locations, DerivedFoldersAreTextOnly) {
  TLocations loc;
  loc.AppDir = "C:\\Users\\demo\\AppData\\Roaming\\Claude";
  loc.ConfigDir = "C:\\cfg\\";
  EXPECT_EQ(loc.SessionsRoot(), "C:\\Users\\demo\\AppData\\Roaming\\Claude\\claude-code-sessions");
  // A configuration folder ending in a separator gets no second one.
  EXPECT_EQ(loc.ProjectsDir(), "C:\\cfg\\projects");
  EXPECT_EQ(loc.FileHistoryDir(), "C:\\cfg\\file-history");
  EXPECT_EQ(loc.BackupsDir(), "C:\\cfg\\backups");
  // With AppDir empty, the result is the bare folder name without a leading separator, which would
  // otherwise point at the root of the current drive.
  TLocations unset;
  EXPECT_EQ(unset.SessionsRoot(), "claude-code-sessions");
}

// Id() is account, slash and organisation in full, because it has to tell accounts apart;
// Caption() shortens both for display. An edition given in the row shows in both: as a prefix of
// the id and inside the brackets of the caption.
TEST(AccountDir, IdAndCaption) {
  struct Row {
    const char* name;
    TAccountDir dir;
    const char* id;
    const char* caption;
  };
  // The ellipsis follows even a part that needed no cut, such as "acc…". In the row with the
  // emoji, "äbcdefg" takes seven code units and the emoji would take units eight and nine, so the
  // cut falls before it and leaves no half of a surrogate pair.
  const Row rows[] = {
      {"long ids cut to eight",
       {"0f3c9a71-55e2-4c1b-9d0e-7b2f6a8c1d44", "a1b2", "", 12},
       "0f3c9a71-55e2-4c1b-9d0e-7b2f6a8c1d44/a1b2",
       "Konto 0f3c9a71… / Org a1b2… (12 Sitzungen)"},
      {"plural word for one",
       {"acc", "org", "", 1},
       "acc/org",
       "Konto acc… / Org org… (1 Sitzung)"},
      // Eight UTF-16 code units: the character outside the BMP counts two.
      {"cut counts code units",
       {"äbcdefg😀xyz", "o", "", 0},
       "äbcdefg😀xyz/o",
       "Konto äbcdefg… / Org o… (0 Sitzungen)"},
      {"store edition named",
       {"acc", "org", "", 2, TEdition::Store},
       "store:acc/org",
       "Konto acc… / Org org… (2 Sitzungen, Store-App)"},
      {"classic edition named",
       {"acc", "org", "", 1, TEdition::Classic},
       "classic:acc/org",
       "Konto acc… / Org org… (1 Sitzung, klassische App)"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(row.dir.Id(), row.id) << row.name;
    EXPECT_EQ(row.dir.Caption(), row.caption) << row.name;
  }
}

TEST(LocalSession, ProjectNameIsLastComponentOfCwd) {
  struct Row {
    const char* cwd;
    const char* expected;
  };
  // Both kinds of separator count on every system, and trailing ones are dropped first:
  // "C:\\Work\\a/b//\\" becomes "C:\\Work\\a/b" and gives "b". A path of separators alone leaves
  // an empty name.
  const Row rows[] = {
      {"C:\\Work\\demo\\", "demo"}, {"/Users/demo/app", "app"}, {"C:\\", "C:"}, {"/", ""}, {"", ""},
      {"C:\\Work\\a/b//\\", "b"},   {"plain", "plain"},
  };
  for (const auto& row : rows) {
    TLocalSession session;
    session.Cwd = row.cwd;
    EXPECT_EQ(session.ProjectName(), row.expected) << row.cwd;
  }
}

TEST(Running, NamesAndCommandLineInstallations) {
  EXPECT_TRUE(IsClaudeExeName("claude.exe"));
  EXPECT_TRUE(IsClaudeExeName("CLAUDE.EXE"));
  EXPECT_FALSE(IsClaudeExeName("claude.exe.old"));
  EXPECT_FALSE(IsClaudeExeName("claude"));
  struct Row {
    const char* path;
    bool commandLine;
  };
  // A folder marks a command-line installation by its whole name in any letter case. "npm-cache"
  // only begins like "npm" and so does not count.
  const Row rows[] = {
      {"C:\\Program Files\\Claude\\CLAUDE.EXE", false},
      {"C:\\Users\\demo\\AppData\\Local\\AnthropicClaude\\app-1.0\\claude.exe", false},
      {"C:\\Users\\demo\\.local\\bin\\claude.exe", true},
      {"C:\\Users\\demo\\AppData\\Roaming\\npm\\claude.exe", true},
      {"C:\\x\\node_modules\\y\\claude.exe", true},
      {"C:\\Tools\\Claude-Code\\claude.exe", true},
      {"C:\\Users\\demo\\.LOCAL\\bin\\claude.exe", true},
      {"C:\\npm-cache\\claude.exe", false},
  };
  for (const auto& row : rows)
    EXPECT_EQ(IsCommandLineInstall(row.path), row.commandLine) << row.path;
}

}  // namespace
