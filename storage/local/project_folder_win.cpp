/*
 * Finds a working folder's project folder by what the transcripts record: ResolveProjectKey passes
 * two callbacks to the three-argument overload, one listing the project folders, the other asking
 * ProjectFolderHoldsPath about one of them.
 */
#include "storage/local/project_folder.h"

#include <optional>
#include <vector>

#include "paths/project_key.h"
#include "storage/files/fs.h"
#include "storage/local/catalogue.h"
#include "storage/local/locations.h"
#include "system/path_case.h"

bool ProjectFolderHoldsPath(std::string_view projectsDir, std::string_view folderName,
                            std::string_view path) {
  const std::string folder = CombinePath(projectsDir, folderName);
  const std::string wanted = PathCaseKey(path);
  std::vector<std::string> files;
  ListFolder(folder, &files, nullptr);
  for (const std::string& name : files) {
    if (!MatchesPattern(name, "*.jsonl")) continue;
    // One matching transcript is enough; the remaining files are then not read.
    if (PathCaseKey(ReadTranscriptCwd(CombinePath(folder, name))) == wanted) return true;
  }
  return false;
}

std::string ResolveProjectKey(std::string_view path, const TLocations& loc) {
  const std::string projectsDir = loc.ProjectsDir();
  return ResolveProjectKey(
      path,
      [&]() -> std::optional<std::vector<std::string>> {
        // nullopt tells a missing projects folder from an existing one without subfolders, which
        // gives an empty list.
        if (!IsFolder(projectsDir)) return std::nullopt;
        std::vector<std::string> folders;
        ListFolder(projectsDir, nullptr, &folders);
        return folders;
      },
      [&](const std::string& name) { return ProjectFolderHoldsPath(projectsDir, name, path); });
}
