// Finding the repository root of working folders in real folder trees: a main repository, its
// worktrees as Claude's desktop app makes them, a submodule, and files that lead nowhere.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "storage/local/repository_root.h"
#include "tests/storage/win_util.h"
#include "tests/support/test_helpers.h"

namespace {

std::string Slashed(std::string path) {
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

TEST(RepositoryRoots, FromWorkingFolders) {
  testsupport::TempDir temp;
  const std::string repo = temp.Str() + "\\Büro";
  wintest::MakeFolder(repo + "\\.git\\worktrees\\sturm");
  wintest::MakeFolder(repo + "\\.git\\worktrees\\relativ");
  wintest::MakeFolder(repo + "\\src\\tief");
  // A worktree made by Git for Windows: an absolute gitdir with slashes, "commondir" "../..".
  const std::string sturm = repo + "\\.claude\\worktrees\\sturm";
  wintest::PutFile(sturm + "\\.git", "gitdir: " + Slashed(repo) + "/.git/worktrees/sturm\n");
  wintest::PutFile(repo + "\\.git\\worktrees\\sturm\\commondir", "../..\n");
  wintest::MakeFolder(sturm + "\\lib");
  // One with relative paths, the other worktree setting of Git.
  const std::string relativ = repo + "\\.claude\\worktrees\\relativ";
  wintest::PutFile(relativ + "\\.git", "gitdir: ../../../.git/worktrees/relativ\r\n");
  wintest::PutFile(repo + "\\.git\\worktrees\\relativ\\commondir", "../..\r\n");
  // A submodule: its git folder has no "commondir", it is a repository of its own.
  const std::string sub = repo + "\\vendor\\lib";
  wintest::MakeFolder(repo + "\\.git\\modules\\lib");
  wintest::PutFile(sub + "\\.git", "gitdir: ../../.git/modules/lib\n");
  // A worktree whose main repository was moved away, and a ".git" file of other content.
  const std::string orphan = temp.Str() + "\\verwaist";
  wintest::PutFile(orphan + "\\.git", "gitdir: " + Slashed(temp.Str()) + "/weg/.git/worktrees/x");
  const std::string odd = temp.Str() + "\\seltsam";
  wintest::PutFile(odd + "\\.git", "kein Verweis\n");
  const std::string outside = temp.Str() + "\\ohne\\Repo";
  wintest::MakeFolder(outside);

  struct Row {
    const char* name;
    std::string folder;
    std::optional<std::string> root;
  };
  const Row rows[] = {
      {"the root itself", repo, repo},
      {"a subfolder", repo + "\\src\\tief", repo},
      {"a subfolder that does not exist (any more)", repo + "\\src\\weg", repo},
      {"a worktree", sturm, repo},
      {"a folder in a worktree", sturm + "\\lib", repo},
      {"a worktree with relative paths", relativ, repo},
      {"a submodule", sub, sub},
      {"a worktree of a moved repository", orphan, orphan},
      {"an odd .git file", odd, odd},
      {"outside any repository", outside, std::nullopt},
      {"a POSIX path", "/Users/demo/app", std::nullopt},
      {"a relative path", "app\\src", std::nullopt},
  };
  TRepositoryRoots roots;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(roots.RootOf(row.folder), row.root);
  }
  // Each folder is looked at once: a repository made later is not seen by the same finder.
  wintest::MakeFolder(outside + "\\.git");
  EXPECT_EQ(roots.RootOf(outside), std::nullopt);
  EXPECT_EQ(TRepositoryRoots().RootOf(outside), outside);
}

}  // namespace
