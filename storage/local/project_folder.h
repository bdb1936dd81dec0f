#pragma once
// Which project folder below this computer's projects folder a working folder belongs to.
#include <string>
#include <string_view>

#include "storage/local/locations.h"

// The project key of path, or for a key longer than 200 characters the existing project
// folder that is this path's, else Claude's name for it (see ResolveProjectKey in
// paths/project_key.h).
std::string ResolveProjectKey(std::string_view path, const TLocations& loc);

// Whether a transcript in projectsDir\folderName records path as its working folder (compared
// as Windows compares names).
bool ProjectFolderHoldsPath(std::string_view projectsDir, std::string_view folderName,
                            std::string_view path);
