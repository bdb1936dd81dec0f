#include <cstdint>
#include <optional>
#include <string>

#include "base/error.h"
#include "paths/rule_target.h"
#include "storage/files/fs.h"
#include "storage/local/repository_root.h"
#include "system/path_case.h"

namespace {

// A ".git" file larger than this is no pointer to a git folder.
constexpr std::int64_t kGitFileLimit = 64 * 1024;

std::optional<std::string> ReadSmallFile(const std::string& path) {
  try {
    if (!IsFile(path) || PathSize(path) > kGitFileLimit) return std::nullopt;
    return ReadFileBytes(path);
  } catch (const TError&) {
    return std::nullopt;
  }
}

// The main repository's root for a worktree whose ".git" file lies in folder; the folder itself
// where the chain breaks: a submodule's git folder has no "commondir" and is a repository of its
// own, and a file that names nothing that exists leaves the folder as the one repository seen.
std::string RootOfGitFile(const std::string& folder, const std::string& gitFile) {
  const std::optional<std::string> text = ReadSmallFile(gitFile);
  if (!text) return folder;
  const std::optional<std::string> gitDir = GitFileTarget(folder, *text);
  if (!gitDir) return folder;
  const std::optional<std::string> common = ReadSmallFile(JoinPath(*gitDir, "commondir"));
  if (!common) return folder;
  const std::optional<std::string> commonDir = CommonGitFolder(*gitDir, *common);
  if (!commonDir || !IsFolder(*commonDir)) return folder;
  return RootOfGitFolder(*commonDir).value_or(folder);
}

}  // namespace

std::optional<std::string> TRepositoryRoots::RootOf(std::string_view folder) {
  // A recorded working folder may be a relative or a POSIX path: no repository of this computer.
  if (!IsFullWindowsFolder(folder)) return std::nullopt;
  return RootAt(std::string(folder));
}

std::optional<std::string> TRepositoryRoots::RootAt(const std::string& folder) {
  const std::string key = PathCaseKey(folder);
  if (const auto found = FKnown.find(key); found != FKnown.end()) return found->second;
  std::optional<std::string> root;
  const std::uint32_t attributes = PathAttributes(JoinPath(folder, ".git"));
  if (attributes == kInvalidAttributes) {
    if (const std::optional<std::string> parent = SearchParent(folder)) root = RootAt(*parent);
  } else if ((attributes & kFolderAttribute) != 0) {
    root = folder;
  } else {
    root = RootOfGitFile(folder, JoinPath(folder, ".git"));
  }
  FKnown.emplace(key, root);
  return root;
}
