// Scanning Claude's folders: the account folders with their metadata files, the transcript
// index of the projects folder, and the sessions that join them. Each folder is listed once and
// each metadata file read once, so a scan costs in proportion to the number of files.
#include <algorithm>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "base/text.h"
#include "storage/catalogue.h"
#include "storage/file_stream.h"
#include "storage/fs.h"

namespace {

constexpr std::string_view kMetaPattern = "local_*.json";
constexpr std::string_view kTranscriptPattern = "*.jsonl";

struct TAccountListing {
  TAccountDir Dir;
  std::vector<TFolderEntry> MetaFiles;  // in listing order, with their listed sizes
};

struct TIndexedTranscript {
  std::string ProjectKey;
  std::int64_t Size = 0;
  bool HasFolder = false;
  std::optional<std::int64_t> FolderSize;  // sized once, however many sessions share it
};

using TTranscriptIndex = std::unordered_map<std::string, TIndexedTranscript>;

std::vector<TAccountListing> ListAccounts(const TLocations& loc) {
  std::vector<TAccountListing> accounts;
  const std::string root = loc.SessionsRoot();
  if (!IsFolder(root)) return accounts;
  for (const auto& account : ListEntries(root, true)) {
    if (!account.IsFolder) continue;
    const std::string accountDir = CombinePath(root, account.Name);
    for (const auto& org : ListEntries(accountDir, true)) {
      if (!org.IsFolder) continue;
      TAccountListing listing;
      listing.Dir.AccountId = account.Name;
      listing.Dir.OrgId = org.Name;
      listing.Dir.Dir = CombinePath(accountDir, org.Name);
      for (auto& entry : ListEntries(listing.Dir.Dir, true))
        if (!entry.IsFolder && MatchesPattern(entry.Name, kMetaPattern))
          listing.MetaFiles.push_back(std::move(entry));
      listing.Dir.SessionCount = static_cast<std::int32_t>(listing.MetaFiles.size());
      accounts.push_back(std::move(listing));
    }
  }
  std::stable_sort(accounts.begin(), accounts.end(), [](const auto& a, const auto& b) {
    return a.Dir.SessionCount > b.Dir.SessionCount;
  });
  return accounts;
}

// Transcript id -> where it lies; when two project folders hold the same id, the one listed
// first wins.
TTranscriptIndex IndexTranscripts(const std::string& projectsDir) {
  TTranscriptIndex index;
  if (!IsFolder(projectsDir)) return index;
  for (const auto& project : ListEntries(projectsDir, true)) {
    if (!project.IsFolder) continue;
    const auto entries = ListEntries(CombinePath(projectsDir, project.Name), true);
    // Windows finds a companion folder whatever the case of its name.
    std::unordered_set<std::string> folders;
    for (const auto& entry : entries)
      if (entry.IsFolder) folders.insert(text::AsciiLower(entry.Name));
    for (const auto& entry : entries) {
      if (entry.IsFolder || !MatchesPattern(entry.Name, kTranscriptPattern)) continue;
      std::string id = WithoutExtension(entry.Name);
      const bool hasFolder = folders.contains(text::AsciiLower(id));
      index.try_emplace(std::move(id), TIndexedTranscript{project.Name, entry.Size, hasFolder, {}});
    }
  }
  return index;
}

void AddTranscripts(const std::vector<std::string>& ids, const std::string& projectsDir,
                    TTranscriptIndex& index, TLocalSession& session) {
  for (const auto& id : ids) {
    const auto found = index.find(id);
    if (found == index.end()) continue;  // no project folder holds it
    TIndexedTranscript& indexed = found->second;
    const std::string projectDir = CombinePath(projectsDir, indexed.ProjectKey);
    TLocalTranscript transcript{id, indexed.ProjectKey, CombinePath(projectDir, id + ".jsonl"), {}};
    session.Size += indexed.Size;
    if (indexed.HasFolder) {
      transcript.Folder = CombinePath(projectDir, id);
      if (!indexed.FolderSize) indexed.FolderSize = PathSize(transcript.Folder);
      session.Size += *indexed.FolderSize;
    }
    session.Transcripts.push_back(std::move(transcript));
  }
}

}  // namespace

std::vector<TAccountDir> TLocations::AccountDirs() const {
  std::vector<TAccountDir> dirs;
  for (auto& listing : ListAccounts(*this)) dirs.push_back(std::move(listing.Dir));
  return dirs;
}

TSessionList ScanSessions(const TLocations& loc) {
  const std::string projectsDir = loc.ProjectsDir();
  TTranscriptIndex index = IndexTranscripts(projectsDir);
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
