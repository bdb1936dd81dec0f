// The import run: one pass over the chosen sessions in manifest order, then the memory merge.
#include <set>
#include <unordered_set>

#include "base/error.h"
#include "base/text.h"
#include "paths/json_rewrite.h"
#include "storage/fs.h"
#include "storage/import.h"
#include "storage/import_preview.h"
#include "storage/project_folder.h"
#include "system/clock.h"
#include "system/path_case.h"

namespace {

const std::string kInvalidNameMessage =
    "Ungültiger Name in manifest.json: „%s“. Es wurde nichts "
    "importiert.";
const std::string kInvalidEntryMessage = "Ungültiger Eintrag in der ZIP-Datei: ";

std::string TranscriptEntry(const TManifestTranscript& t) {
  return "projects/" + t.ProjectKey + "/" + t.CliSessionId + ".jsonl";
}
std::string TranscriptFolderPrefix(const TManifestTranscript& t) {
  return "projects/" + t.ProjectKey + "/" + t.CliSessionId + "/";
}
std::string HistoryPrefix(const std::string& cliSessionId) {
  return "file-history/" + cliSessionId + "/";
}
std::string MemoryPrefix(const std::string& projectKey) {
  return "projects/" + projectKey + "/memory/";
}

std::string NowBackupFolderName() { return BackupFolderName(LocalNow()); }

class TImportRun {
public:
  TImportRun(TImportPackage& pkg, const TPathMapper& mapper, const TAccountDir& account,
             const TLocations& loc)
      : FPkg(pkg),
        FMapper(mapper),
        FAccount(account),
        FLoc(loc),
        FProjectsDir(loc.ProjectsDir()),
        FBackupName(NowBackupFolderName()) {}

  // Refuses names that are not plain file names before anything is written: the package comes
  // from another computer, and every one of these becomes part of a local path.
  void CheckNames(const std::vector<const TManifestSession*>& sessions,
                  const TImportOptions& options) const;
  void ImportSession(const TManifestSession& session, bool history);
  void MergeMemory(const std::set<std::string>& projectKeys);

  TImportResult Result;

private:
  // The project folder's name on this computer follows from the mapped path, not from the
  // source computer's key.
  std::string LocalProjectKey(const std::string& projectPath) const {
    return ResolveProjectKey(FMapper.Map(projectPath), FLoc);
  }
  void CheckEntriesUnder(const std::string& prefix) const;
  void ImportTranscript(const TManifestTranscript& transcript);
  void WriteRewritten(const std::string& entry, const std::string& target);
  void BackupExisting(const std::string& path, const std::string& relName);
  void BackupTree(const std::string& source, const std::string& target);
  const std::string& BackupFolder();

  TImportPackage& FPkg;
  const TPathMapper& FMapper;
  const TAccountDir& FAccount;
  const TLocations& FLoc;
  const std::string FProjectsDir;
  const std::string FBackupName;  // from the run's start time
  std::string FBackupFolder;      // made on the first backup
  // Items whose state before the run is settled: backed up, or found absent. An item that the
  // run replaces twice (a transcript named by two sessions) is thus backed up once, as it was
  // before the run, and an item that the run itself created is never taken for an original.
  // Keyed as Windows compares names: two project keys that differ only in letter case are one
  // folder.
  std::unordered_set<std::string> FSettled;
};

void TImportRun::CheckEntriesUnder(const std::string& prefix) const {
  for (const auto& name : FPkg.EntriesUnder(prefix)) {
    if (!IsPlainRelativeName(std::string_view(name).substr(prefix.size())))
      throw TError(kInvalidEntryMessage + name);
  }
}

void TImportRun::CheckNames(const std::vector<const TManifestSession*>& sessions,
                            const TImportOptions& options) const {
  const auto check = [](const std::string& name) {
    if (!IsPlainName(name)) throw TError(text::Format(kInvalidNameMessage, {name}));
  };
  std::set<std::string> projectKeys;
  for (const TManifestSession* s : sessions) {
    check(s->SessionId);
    for (const auto& t : s->Transcripts) {
      check(t.CliSessionId);
      CheckEntriesUnder(TranscriptFolderPrefix(t));
      projectKeys.insert(t.ProjectKey);
    }
    if (!options.History) continue;
    for (const auto& h : s->FileHistory) {
      check(h);
      CheckEntriesUnder(HistoryPrefix(h));
    }
  }
  if (!options.Memory) return;
  for (const auto& m : FPkg.Manifest().Memories) {
    if (projectKeys.contains(m.ProjectKey)) CheckEntriesUnder(MemoryPrefix(m.ProjectKey));
  }
}

void TImportRun::BackupTree(const std::string& source, const std::string& target) {
  std::vector<std::string> files, folders;
  ListFolder(source, &files, &folders);
  EnsureFolder(target);
  for (const auto& name : files) {
    const std::string copy = JoinPath(target, name);
    // A copy that exists is complete (atomic copy) and holds the earlier state.
    if (!IsFile(copy)) CopyFileAtomic(JoinPath(source, name), copy);
  }
  for (const auto& name : folders) BackupTree(JoinPath(source, name), JoinPath(target, name));
}

// Two runs never share a backup folder: one that exists belongs to an earlier run of the same
// second, and a copy there of something that run wrote is not this run's original.
const std::string& TImportRun::BackupFolder() {
  if (!FBackupFolder.empty()) return FBackupFolder;
  const std::string backups = FLoc.BackupsDir();
  EnsureFolder(backups);
  std::string folder = JoinPath(backups, FBackupName);
  for (int n = 2; !CreateFolderIfNew(folder); ++n)
    folder = JoinPath(backups, FBackupName + "-" + std::to_string(n));
  FBackupFolder = std::move(folder);
  return FBackupFolder;
}

void TImportRun::BackupExisting(const std::string& path, const std::string& relName) {
  if (!FSettled.insert(PathCaseKey(relName)).second) return;
  const bool isFile = IsFile(path);
  if (!isFile && !IsFolder(path)) return;
  const std::string target = JoinPath(BackupFolder(), relName);
  if (isFile) {
    if (!IsFile(target)) CopyFileAtomic(path, target);
  } else {
    BackupTree(path, target);
  }
  Result.BackupDir = BackupFolder();
}

void TImportRun::WriteRewritten(const std::string& entry, const std::string& target) {
  WriteBytesAtomic(target, RewriteJsonPaths(FPkg.ReadEntry(entry), FMapper));
}

void TImportRun::ImportTranscript(const TManifestTranscript& t) {
  const std::string projectKey = LocalProjectKey(t.ProjectPath);
  const std::string projectFolder = JoinPath(FProjectsDir, projectKey);
  const std::string relFolder = JoinPath("projects", projectKey);
  const std::string entry = TranscriptEntry(t);
  if (FPkg.HasEntry(entry)) {
    // Read and rewritten before the backup, so that a damaged entry leaves no stray copy.
    std::string data = RewriteJsonPaths(FPkg.ReadEntry(entry), FMapper);
    const std::string name = t.CliSessionId + ".jsonl";
    const std::string target = JoinPath(projectFolder, name);
    BackupExisting(target, JoinPath(relFolder, name));
    WriteBytesAtomic(target, data);
    const std::string marker = t.CliSessionId + ".desktop-released.json";
    const std::string markerPath = JoinPath(projectFolder, marker);
    if (IsFile(markerPath)) {
      BackupExisting(markerPath, JoinPath(relFolder, marker));
      RemoveFile(markerPath);
    }
  }
  const std::string prefix = TranscriptFolderPrefix(t);
  const std::vector<std::string> names = FPkg.EntriesUnder(prefix);
  if (names.empty()) return;
  const std::string folder = JoinPath(projectFolder, t.CliSessionId);
  BackupExisting(folder, JoinPath(relFolder, t.CliSessionId));
  for (const auto& name : names) {
    const std::string target = JoinPath(folder, name.substr(prefix.size()));
    if (IsJsonFile(name)) {
      WriteRewritten(name, target);
    } else {
      FPkg.ExtractEntry(name, target);
    }
  }
}

void TImportRun::ImportSession(const TManifestSession& s, bool history) {
  const std::string metaName = s.SessionId + ".json";
  const std::string metaPath = JoinPath(FAccount.Dir, metaName);
  const std::string metadata = RewriteSessionJson(FPkg.ReadEntry("sessions/" + metaName), FMapper);
  for (const auto& t : s.Transcripts) ImportTranscript(t);
  if (history) {
    for (const auto& h : s.FileHistory) {
      const std::string prefix = HistoryPrefix(h);
      const std::string folder = JoinPath(FLoc.FileHistoryDir(), h);
      for (const auto& name : FPkg.EntriesUnder(prefix))
        FPkg.ExtractEntry(name, JoinPath(folder, name.substr(prefix.size())));
    }
  }
  // The deletion marker goes before the metadata file: once the metadata is in place a later
  // run without overwriting skips the session, so a marker left behind by an interruption
  // right after the metadata was written would stay for good.
  const std::string deletionMarker = JoinPath(FAccount.Dir, DeletionMarkerName(s.SessionId));
  if (IsFile(deletionMarker)) RemoveFile(deletionMarker);
  // The metadata file goes last: until it is in place the session counts as absent, so an
  // interrupted session is imported again, whole, by the next run.
  BackupExisting(metaPath, JoinPath(JoinPath(JoinPath("claude-code-sessions", FAccount.AccountId),
                                             FAccount.OrgId),
                                    metaName));
  WriteBytesAtomic(metaPath, metadata);
  ++Result.Imported;
}

void TImportRun::MergeMemory(const std::set<std::string>& projectKeys) {
  for (const auto& m : FPkg.Manifest().Memories) {
    if (!projectKeys.contains(m.ProjectKey)) continue;
    const std::string prefix = MemoryPrefix(m.ProjectKey);
    const std::string folder = JoinPath(JoinPath(FProjectsDir, LocalProjectKey(m.ProjectPath)), "memory");
    for (const auto& name : FPkg.EntriesUnder(prefix)) {
      const std::string target = JoinPath(folder, name.substr(prefix.size()));
      if (PathAttributes(target) != kInvalidAttributes) {
        ++Result.MemoryKept;
      } else {
        FPkg.ExtractEntry(name, target);
        ++Result.MemoryFiles;
      }
    }
  }
}

}  // namespace

TImportResult ImportSessions(TImportPackage& pkg, const std::vector<std::string>& ids,
                             const TPathMapper& mapper, const TAccountDir& account,
                             const TImportOptions& options, const TLocations& loc,
                             const TProgressProc& progress) {
  TImportRun run(pkg, mapper, account, loc);
  const std::set<std::string> wanted(ids.begin(), ids.end());
  std::vector<const TManifestSession*> selected;
  for (const auto& s : pkg.Manifest().Sessions) {
    if (wanted.contains(s->SessionId)) selected.push_back(s.get());
  }
  run.CheckNames(selected, options);
  EnsureFolder(loc.ProjectsDir());

  std::set<std::string> projectKeys;
  const std::string total = std::to_string(selected.size());
  for (std::size_t i = 0; i < selected.size(); ++i) {
    const TManifestSession& s = *selected[i];
    if (progress) progress(text::Format("%d/%d: %s", {std::to_string(i + 1), total, s.Title}));
    for (const auto& t : s.Transcripts) projectKeys.insert(t.ProjectKey);
    if (!options.Overwrite && SessionPresent(account, s)) {
      ++run.Result.Skipped;
      continue;
    }
    run.ImportSession(s, options.History);
  }
  if (options.Memory) run.MergeMemory(projectKeys);
  return run.Result;
}
