#include "storage/import/project_folder_rules.h"

#include <set>

#include "storage/files/fs.h"
#include "storage/package/entry_names.h"

namespace {

// base and name with one separator of the source computer between them.
std::string SourceJoin(std::string_view base, std::string_view name, bool windows) {
  std::string joined(base);
  const bool endsInSeparator =
      !joined.empty() && (joined.back() == '/' || (windows && joined.back() == '\\'));
  if (!endsInSeparator) joined += windows ? '\\' : '/';
  joined += name;
  return joined;
}

}  // namespace

std::vector<TPathRule> ProjectFolderRules(
    const TManifest& manifest, std::string_view projectsDir,
    const std::function<std::string(const std::string& projectPath)>& localKey) {
  std::vector<TPathRule> rules;
  const std::string config = manifest.SourceConfigFolder();
  if (config.empty()) return rules;
  const bool windows = manifest.SourceWindows();
  const std::string sourceProjects = SourceJoin(config, "projects", windows);
  // Each project once, however many transcripts name it: its key may take a look at the
  // folders of this computer.
  std::set<std::string> done;
  const auto add = [&](const std::string& key, const std::string& projectPath) {
    if (!IsPlainName(key) || !done.insert(key).second) return;
    rules.push_back(TPathRule::Create(SourceJoin(sourceProjects, key, windows),
                                      JoinPath(projectsDir, localKey(projectPath))));
  };
  for (const auto& s : manifest.Sessions)
    for (const TManifestTranscript& t : s->Transcripts) add(t.ProjectKey, t.ProjectPath);
  for (const TManifestProject& m : manifest.Memories) add(m.ProjectKey, m.ProjectPath);
  return rules;
}
