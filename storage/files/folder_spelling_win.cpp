#include "storage/files/folder_spelling.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/nfc.h"
#include "storage/files/fs.h"
#include "system/path_case.h"

namespace {

// The length of the path's root with its separator ("C:\", "\\server\share\"); 0 for a path
// without one.
std::size_t RootLength(const std::string& path) {
  if (path.size() >= 3 && path[1] == ':' && path[2] == '\\') return 3;
  if (!path.starts_with("\\\\")) return 0;
  const std::size_t server = path.find('\\', 2);
  if (server == std::string::npos || server == 2) return 0;
  const std::size_t share = path.find('\\', server + 1);
  if (share == server + 1) return 0;
  return share == std::string::npos ? path.size() : share + 1;
}

std::string SpellingKey(std::string_view name) { return PathCaseKey(text::ToNfc(name)); }

// The folder below the root, found name by name.
bool FindBelowRoot(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  const std::size_t root = RootLength(path);
  if (root == 0 || root >= path.size()) return false;
  std::string folder = path.substr(0, root);
  std::size_t at = root;
  while (at < path.size()) {
    std::size_t end = path.find('\\', at);
    if (end == std::string::npos) end = path.size();
    const std::string name = path.substr(at, end - at);
    at = end + 1;
    if (name.empty()) continue;
    if (const std::string exact = CombinePath(folder, name); IsFolder(exact)) {
      folder = exact;
      continue;
    }
    std::vector<std::string> folders;
    ListFolder(folder, nullptr, &folders);
    const std::string key = SpellingKey(name);
    const auto found = std::find_if(folders.begin(), folders.end(),
                                    [&](const std::string& f) { return SpellingKey(f) == key; });
    if (found == folders.end()) return false;
    folder = CombinePath(folder, *found);
  }
  return true;
}

}  // namespace

bool IsFolderInAnySpelling(std::string_view path) {
  if (IsFolder(path)) return true;
  try {
    return FindBelowRoot(std::string(path));
  } catch (const TError&) {
    // A name the system cannot take, or a folder on the way that cannot be listed: no folder
    // the user could work in.
    return false;
  }
}
