#pragma once
// Rules for paths into the source computer's project folders: Claude Code names files there by
// absolute path (a large tool output that it kept on disk, a memory file it read), and the
// import writes those folders under this computer's project keys, not under the source's.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "paths/path_mapper.h"
#include "storage/package/manifest.h"

// One rule per project folder that the manifest names (by its transcripts and its memory):
// from that folder below the source's projects folder (below TManifest::SourceConfigFolder)
// onto the folder below projectsDir, this computer's projects folder, named by localKey of
// the project's working folder on the source computer, which is the key the import writes the
// project under. A key that is no plain name gives no rule (the import never writes below it),
// and neither does a manifest without a configuration folder.
std::vector<TPathRule> ProjectFolderRules(
    const TManifest& manifest, std::string_view projectsDir,
    const std::function<std::string(const std::string& projectPath)>& localKey);
