// The text of Git's ".git" and "commondir" files, and the walk's next folder.
#include "storage/local/repository_root.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

TEST(RepositoryRoot, GitFileTarget) {
  struct Row {
    const char* name;
    const char* text;
    // Empty when the text names no folder, which is a normal answer and not an error.
    std::optional<std::string> target;
  };
  const Row rows[] = {
      {"absolute with slashes, as Git for Windows writes it",
       "gitdir: C:/Users/anna/app/.git/worktrees/sturm\n",
       "C:\\Users\\anna\\app\\.git\\worktrees\\sturm"},
      {"absolute with backslashes", "gitdir: D:\\repo\\.git\\worktrees\\x",
       "D:\\repo\\.git\\worktrees\\x"},
      {"relative to the worktree", "gitdir: ../../../.git/worktrees/sturm\n",
       "C:\\Users\\anna\\app\\.git\\worktrees\\sturm"},
      {"carriage return, blanks and a byte-order mark",
       "\xEF\xBB\xBFgitdir:   C:/r/.git/worktrees/a \r\nnoise\n", "C:\\r\\.git\\worktrees\\a"},
      {"a share", "gitdir: //server/share/r/.git/modules/m",
       "\\\\server\\share\\r\\.git\\modules\\m"},
      {"dot components", "gitdir: C:/r/./x/../.git", "C:\\r\\.git"},
      {"above the root stays at the root", "gitdir: ../../../../../../.git", "C:\\.git"},
      {"no gitdir line", "ref: refs/heads/main\n", std::nullopt},
      {"empty path", "gitdir: \n", std::nullopt},
      {"empty file", "", std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Relative targets start from the worktree folder: three steps up from
    // app\.claude\worktrees\sturm lead to app, and .git\worktrees\sturm is appended there. Slashes
    // come out as backslashes, and only the first line counts.
    EXPECT_EQ(GitFileTarget("C:\\Users\\anna\\app\\.claude\\worktrees\\sturm", row.text),
              row.target);
  }
}

TEST(RepositoryRoot, CommonFolderAndItsRoot) {
  const std::string gitDir = "C:\\Users\\anna\\app\\.git\\worktrees\\sturm";
  // A relative text is resolved against the worktree's Git folder: two steps up from
  // .git\worktrees\sturm is .git itself.
  EXPECT_EQ(CommonGitFolder(gitDir, "../..\n"), "C:\\Users\\anna\\app\\.git");
  EXPECT_EQ(CommonGitFolder(gitDir, "E:/elsewhere/app.git\r\n"), "E:\\elsewhere\\app.git");
  // A blank text gives no folder; taking it as a relative path would wrongly yield gitDir itself.
  EXPECT_EQ(CommonGitFolder(gitDir, "\n"), std::nullopt);

  EXPECT_EQ(RootOfGitFolder("C:\\Users\\anna\\app\\.git"), "C:\\Users\\anna\\app");
  EXPECT_EQ(RootOfGitFolder("C:\\Users\\anna\\app\\.GIT"), "C:\\Users\\anna\\app");
  // The backslash has to stay, because "C:" alone means the current folder on that drive.
  EXPECT_EQ(RootOfGitFolder("C:\\.git"), "C:\\");
  // A bare repository has no working folder of its own.
  EXPECT_EQ(RootOfGitFolder("E:\\elsewhere\\app.git"), std::nullopt);
  // There is no folder in front of the name, so no root can be given.
  EXPECT_EQ(RootOfGitFolder(".git"), std::nullopt);
}

TEST(RepositoryRoot, SearchParent) {
  struct Row {
    const char* folder;
    std::optional<std::string> parent;
  };
  // An empty result ends the walk upwards. It comes at a drive root, at a share's root with or
  // without the closing backslash, and for paths that are not absolute Windows paths, "C:app"
  // among them. Roots keep their closing backslash, and the path's own kind of slash is left
  // alone.
  const Row rows[] = {
      {"C:\\Users\\anna\\app", "C:\\Users\\anna"},
      {"C:\\Users\\", "C:\\"},
      {"C:\\Users", "C:\\"},
      {"C:/Users/anna", "C:/Users"},
      {"C:\\", std::nullopt},
      {"\\\\server\\share\\r", "\\\\server\\share\\"},
      {"\\\\server\\share", std::nullopt},
      {"\\\\server\\share\\", std::nullopt},
      {"/Users/anna/app", std::nullopt},
      {"relativ\\app", std::nullopt},
      {"C:app", std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.folder);
    EXPECT_EQ(SearchParent(row.folder), row.parent);
  }
}

}  // namespace
