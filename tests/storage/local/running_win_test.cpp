// The running check against real processes: a small program copied as claude.exe into folders
// like those of the desktop application and of command-line installations.
#include <windows.h>

#include <gtest/gtest.h>

#include "storage/local/running.h"
#include "tests/storage/child_process_win.h"
#include "tests/storage/win_util.h"
#include "tests/support/test_helpers.h"

namespace {

using wintest::TChild;

// The check takes no argument and looks at real processes, so this expects that no desktop
// application is open on the test machine.
TEST(Running, NoClaudeProcess) { EXPECT_FALSE(IsClaudeRunning()); }

TEST(Running, DesktopApplicationCounts) {
  testsupport::TempDir temp;
  struct Row {
    const char* name;
    const char* relative;
    bool counts;
  };
  const Row rows[] = {
      {"desktop folder", "\\Program Files\\Claude\\claude.exe", true},
      {"upper-case name", "\\Programme\\Claude\\CLAUDE.EXE", true},
      {"npm", "\\AppData\\Roaming\\npm\\claude.exe", false},
      {"npm package", "\\AppData\\Roaming\\npm\\node_modules\\@anthropic-ai\\x\\claude.exe", false},
      {".local", "\\.local\\bin\\claude.exe", false},
      {"claude-code folder in another case", "\\Tools\\Claude-Code\\claude.exe", false},
      {"other name", "\\Program Files\\Claude\\claude.exe.old", false},
      {"name without extension", "\\Program Files\\Claude\\claude", false},
  };
  // The child lives for one pass of the loop and must have ended before the next row starts; a
  // leftover "desktop folder" child would make the later rows that expect false fail. The
  // temporary folder is declared outside the loop and so outlives every program started from it.
  for (const auto& row : rows) {
    TChild child(temp.Str() + row.relative);
    EXPECT_EQ(IsClaudeRunning(), row.counts) << row.name;
  }
  EXPECT_FALSE(IsClaudeRunning()) << "every child ended";
}

// Both starting orders are tried because a check that stopped at the first claude.exe it met could
// meet the command-line one and miss the desktop application beside it.
TEST(Running, ADesktopProcessBesideACommandLineOneCounts) {
  testsupport::TempDir temp;
  {
    TChild cli(temp.Str() + "\\.local\\bin\\claude.exe");
    TChild desktop(temp.Str() + "\\Programs\\Claude\\claude.exe");
    EXPECT_TRUE(IsClaudeRunning());
  }
  {
    TChild desktop(temp.Str() + "\\Programs\\Claude\\claude.exe");
    TChild cli(temp.Str() + "\\.local\\bin\\claude.exe");
    EXPECT_TRUE(IsClaudeRunning());
  }
}

}  // namespace
