// Scanning Claude's folders: the transcript index of the projects folder, and the sessions that
// join it with the metadata files of the account folders. Each folder is listed once and
// each metadata file read once, so a scan costs in proportion to the number of files.
#include <algorithm>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "base/text.h"
#include "paths/project_key.h"
#include "storage/files/file_stream.h"
#include "storage/files/fs.h"
#include "storage/local/account_listing.h"
#include "storage/local/catalogue.h"
#include "storage/local/locations.h"
#include "storage/local/project_folder.h"
#include "system/path_case.h"

namespace {

constexpr std::string_view kTranscriptPattern = "*.jsonl";

struct TIndexedTranscript {
  std::string ProjectKey;
  std::int64_t Size = 0;
  bool HasFolder = false;
  std::optional<std::int64_t> FolderSize;  // sized once, however many sessions share it
};

// Transcript id -> its copies, in the order in which their project folders are listed.
using TTranscriptIndex = std::unordered_map<std::string, std::vector<TIndexedTranscript>>;

struct TProjectsListing {
  std::vector<std::string> Folders;  // the project folders' names, in listing order
  TTranscriptIndex Transcripts;
};

TProjectsListing IndexTranscripts(const std::string& projectsDir) {
  TProjectsListing index;
  if (!IsFolder(projectsDir)) return index;
  for (const auto& project : ListFolderEntries(projectsDir, {.MustExist = true})) {
    if (!project.IsFolder) continue;
    index.Folders.push_back(project.Name);
    const auto entries =
        ListFolderEntries(CombinePath(projectsDir, project.Name), {.MustExist = true});
    // Windows finds a companion folder whatever the case of its name.
    std::unordered_set<std::string> folders;
    for (const auto& entry : entries)
      if (entry.IsFolder) folders.insert(text::AsciiLower(entry.Name));
    for (const auto& entry : entries) {
      if (entry.IsFolder || !MatchesPattern(entry.Name, kTranscriptPattern)) continue;
      std::string id = WithoutExtension(entry.Name);
      const bool hasFolder = folders.contains(text::AsciiLower(id));
      index.Transcripts[std::move(id)].push_back({project.Name, entry.Size, hasFolder, {}});
    }
  }
  return index;
}

// When several project folders hold a transcript, the session's own one (the key of its
// working folder) is where Claude writes it on: a copy elsewhere may be stale, such as one a
// relink left in another project's folder. Else the one listed first.
TIndexedTranscript& ChooseCopy(std::vector<TIndexedTranscript>& copies,
                               const TProjectsListing& index, const std::string& projectsDir,
                               const TLocalSession& session) {
  if (copies.size() > 1) {
    const std::string own = PathCaseKey(ResolveProjectKey(
        session.Cwd, [&]() -> std::optional<std::vector<std::string>> { return index.Folders; },
        [&](const std::string& name) {
          return ProjectFolderHoldsPath(projectsDir, name, session.Cwd);
        }));
    for (TIndexedTranscript& copy : copies)
      if (PathCaseKey(copy.ProjectKey) == own) return copy;
  }
  return copies.front();
}

void AddTranscripts(const std::vector<std::string>& ids, const std::string& projectsDir,
                    TProjectsListing& index, TLocalSession& session) {
  for (const auto& id : ids) {
    const auto found = index.Transcripts.find(id);
    if (found == index.Transcripts.end()) continue;  // no project folder holds it
    TIndexedTranscript& indexed = ChooseCopy(found->second, index, projectsDir, session);
    const std::string projectDir = CombinePath(projectsDir, indexed.ProjectKey);
    TLocalTranscript transcript{id, indexed.ProjectKey, CombinePath(projectDir, id + ".jsonl"), {}};
    transcript.Size = indexed.Size;
    session.Size += indexed.Size;
    if (indexed.HasFolder) {
      transcript.Folder = CombinePath(projectDir, id);
      if (!indexed.FolderSize) indexed.FolderSize = PathSize(transcript.Folder);
      transcript.FolderSize = *indexed.FolderSize;
      session.Size += *indexed.FolderSize;
    }
    session.Transcripts.push_back(std::move(transcript));
  }
}

}  // namespace

TSessionList ScanSessions(const TLocations& loc) {
  const std::string projectsDir = loc.ProjectsDir();
  TProjectsListing index = IndexTranscripts(projectsDir);
  TSessionList sessions;
  for (const auto& account : ListAccounts(loc)) {
    for (const auto& meta : account.MetaFiles) {
      const std::string metaFile = CombinePath(account.Dir.Dir, meta.Name);
      const std::optional<json::Value> metadata = LoadJsonObject(metaFile);
      if (!metadata) continue;
      auto session = std::make_unique<TLocalSession>();
      session->MetaFile = metaFile;
      session->Account = account.Dir;
      ReadSessionFields(*metadata, meta.Name, *session);
      session->Size = meta.Size;
      AddTranscripts(TranscriptIdsOf(*metadata), projectsDir, index, *session);
      sessions.push_back(std::move(session));
    }
  }
  SortNewestFirst(sessions);
  return sessions;
}

std::string ReadTranscriptCwd(std::string_view transcriptFile) {
  TFileInputStream in(transcriptFile);
  return ReadTranscriptCwdFrom(in);
}
