#pragma once
// Which repository a working folder belongs to. Claude Code keeps a repository's auto memory
// under the project key of the repository's root, shared by all its worktrees, so the export
// looks for memory there too.
#include <map>
#include <optional>
#include <string>
#include <string_view>

// --- The text of Git's files (portable) --------------------------------------------------------

// The folder that the ".git" file of a worktree or submodule names, from its text
// ("gitdir: PATH", PATH absolute or relative to folder, with "/" or "\"), in Windows form and
// without "." and ".." components; nullopt for a text that names none.
std::optional<std::string> GitFileTarget(std::string_view folder, std::string_view text);

// The main repository's ".git" folder that a worktree's git folder shares, from the text of its
// "commondir" file (a path relative to gitDir or absolute); nullopt for a text that names none.
std::optional<std::string> CommonGitFolder(std::string_view gitDir, std::string_view text);

// The repository root that a main ".git" folder stands for: its parent, or nullopt when the
// folder is not named ".git" (a bare repository has no working folder of that name).
std::optional<std::string> RootOfGitFolder(std::string_view gitFolder);

// The folder to look in next when folder holds no ".git": its parent; nullopt for a drive's or a
// share's root and for a path that names no drive or share.
std::optional<std::string> SearchParent(std::string_view folder);

// --- The file system (Windows) -----------------------------------------------------------------

// Finds repository roots on disk: from a folder up to the first one that holds ".git". A folder
// ".git" makes its parent the root; a file ".git" (a worktree) leads through its git folder's
// "commondir" to the main repository's root, or, where that chain breaks (a submodule, a file
// that was moved or is odd), makes the folder that holds it the root. Each folder is looked at
// once per finder, since a lookup of a missing name costs time.
class TRepositoryRoots {
public:
  // The root of folder's repository, or nullopt outside any repository.
  std::optional<std::string> RootOf(std::string_view folder);

private:
  std::optional<std::string> RootAt(const std::string& folder);

  std::map<std::string, std::optional<std::string>> FKnown;  // by PathCaseKey of the folder
};
