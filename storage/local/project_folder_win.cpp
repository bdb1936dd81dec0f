/*
 * Feeds the shared project key rule with the folder names found on this computer's disk.
 */
#include "storage/local/project_folder.h"

#include <optional>
#include <vector>

#include "paths/project_key.h"
#include "storage/files/fs.h"
#include "storage/local/locations.h"

std::string ResolveProjectKey(std::string_view path, const TLocations& loc) {
  const std::string projectsDir = loc.ProjectsDir();
  return ResolveProjectKey(path, [&]() -> std::optional<std::vector<std::string>> {
    // No projects folder gives nullopt, as distinct from the empty list of a folder without
    // subfolders.
    if (!IsFolder(projectsDir)) return std::nullopt;
    std::vector<std::string> folders;
    ListFolder(projectsDir, nullptr, &folders);
    return folders;
  });
}
