// The import run: one pass over the chosen sessions in manifest order, then the memory merge.
#include <memory>
#include <set>
#include <unordered_set>

#include "base/error.h"
#include "base/progress.h"
#include "base/text.h"
#include "storage/check/import_check.h"
#include "storage/files/fs.h"
#include "storage/files/run_backup.h"
#include "storage/files/run_record.h"
#include "storage/files/tree_writer.h"
#include "storage/import/entry_feed.h"
#include "storage/import/import.h"
#include "storage/import/import_preview.h"
#include "storage/import/project_folder_rules.h"
#include "storage/import/relink_leftovers.h"
#include "storage/local/locations.h"
#include "storage/local/project_folder.h"
#include "storage/local/prompt_history.h"
#include "storage/local/session_files.h"
#include "storage/package/entry_names.h"
#include "storage/package/manifest.h"
#include "storage/package/package_reader.h"
#include "system/clock.h"
#include "system/path_case.h"

namespace {

// The release marker that may lie beside a session's transcript.
std::string ReleasedMarkerName(std::string_view cliSessionId) {
  return std::string(cliSessionId) + ".desktop-released.json";
}

const std::string kNothingImported = " Es wurde nichts importiert.";

std::string TranscriptEntry(const TManifestTranscript& t) {
  return TranscriptEntryName(t.ProjectKey, t.CliSessionId);
}
std::string TranscriptFolderPrefix(const TManifestTranscript& t) {
  return ::TranscriptFolderPrefix(t.ProjectKey, t.CliSessionId);
}

std::string NowBackupFolderName() { return BackupFolderName(LocalNow()); }

// What the record names of a file about to be written: its size and CRC-32 as it will be.
struct TWritten {
  std::int64_t Size = 0;
  std::uint32_t Crc = 0;
  void Add(std::string_view piece) {
    Size += static_cast<std::int64_t>(piece.size());
    Crc = Crc32Of(piece, Crc);
  }
};

class TImportRun {
public:
  // ARelink is null for an import of another computer's sessions.
  TImportRun(TImportPackage& APkg, const TPathMapper& AMapper, const TAccountDir& AAccount,
             const TLocations& ALoc, const TRelinkImport* ARelink)
      : FRelink(ARelink),
        FPkg(APkg),
        FMapper(AMapper),
        FAccount(AAccount),
        FLoc(ALoc),
        FProjectsDir(ALoc.ProjectsDir()),
        FBackup(ALoc.BackupsDir(), NowBackupFolderName(),
                {.Kind = ARelink ? "relink" : "import",
                 .StartedAt = NowMilliseconds(),
                 .Source = ARelink ? std::string(ARelink->Source) : APkg.ZipFile(),
                 .ConfigDir = ALoc.ConfigDir,
                 .AppDir = ALoc.AppDir}) {
    // Every folder the run makes is named in its record before it is made.
    FWriter.OnNewFolder([this](const std::string& folder) {
      FBackup.Record({.Kind = TRunStepKind::Folder, .Path = folder});
    });
  }
  // Named in the record's header: set before the first change.
  void SetSessions(std::vector<std::string> ids) { FBackup.Header().Sessions = std::move(ids); }

  // Refuses names that are not plain file names before anything is written: the package comes
  // from another computer, and every one of these becomes part of a local path.
  void CheckNames(const std::vector<const TManifestSession*>& sessions,
                  const TImportOptions& options) const;
  // Starts reading the entries that the sessions and the memory merge will take, in order.
  void StartReading(const std::vector<const TManifestSession*>& sessions, bool history,
                    const std::vector<std::string>& memoryPrefixes, bool memoryFirst,
                    const std::vector<std::string>& promptEntries, TBytesProc bytes);
  // The account folder that the session's metadata goes into.
  const TAccountDir& AccountOf(const TManifestSession& s) const {
    if (FRelink) {
      const auto found = FRelink->Accounts.find(s.SessionId);
      if (found != FRelink->Accounts.end()) return found->second;
    }
    return FAccount;
  }
  // Whether the run moves this computer's own sessions (ImportMovedSessions).
  bool MovesSessions() const { return FRelink != nullptr; }
  void ImportSession(const TManifestSession& session, bool history);
  // Whether the memory project is merged for sessions whose transcripts name projectKeys. A
  // relink leaves out the memory that stays in its folder (a repository root outside the
  // moved folder): merged into itself, every file would count as one kept.
  bool MergesMemory(const TManifestProject& m, const std::set<std::string>& projectKeys) const {
    if (!projectKeys.contains(m.ProjectKey)) return false;
    return !FRelink || PathCaseKey(LocalProjectKey(m.ProjectPath)) != PathCaseKey(m.ProjectKey);
  }
  void MergeMemory(const std::set<std::string>& projectKeys);
  void MergePromptHistory(const std::vector<std::string>& entries);
  TTreeWriter& Writer() { return FWriter; }

  TImportResult Result;

private:
  // The project folder's name on this computer follows from the mapped path, not from the
  // source computer's key.
  std::string LocalProjectKey(const std::string& projectPath) const {
    return ResolveProjectKey(FMapper.Map(projectPath), FLoc);
  }
  void ImportTranscript(const TManifestTranscript& transcript);
  void ImportSessionFiles(const TManifestTranscript& transcript);
  void RemoveMovedCopies(const TManifestSession& session);
  // Writes the next entry of the feed to target; backs up the file it replaces once the new
  // content is complete and checked, just before the rename, so a damaged entry leaves no copy.
  void WriteEntry(const std::string& entry, const std::string& target,
                  const std::string& relName = {});
  void BackupExisting(const std::string& path, const std::string& relName);
  void BackupTree(const std::string& source, const std::string& target);
  const std::string& BackupFolder();
  // Records the write of target (backed up as relName when it was there before the run), just
  // before the file takes its name.
  void RecordWrite(const std::string& target, const std::string& relName, const TWritten& written,
                   std::vector<std::string> lines = {});
  // Backs up and records the removal of path, a file or a folder tree.
  void RecordRemoval(const std::string& path, const std::string& relName);
  // The whole file in one step, backed up and recorded as WriteEntry does.
  void WriteWhole(const std::string& target, const std::string& relName, const std::string& bytes,
                  std::vector<std::string> lines = {});

  const TRelinkImport* FRelink;
  TImportPackage& FPkg;
  const TPathMapper& FMapper;
  const TAccountDir& FAccount;
  const TLocations& FLoc;
  const std::string FProjectsDir;
  TRunBackup FBackup;  // made before the first change, named in the result on the first copy
  TTreeWriter FWriter;
  std::unique_ptr<TEntryFeed> FFeed;  // after the writer: reading stops before writing ends
  // Files the run created (PathCaseKey of the full path): written again, they are still new.
  std::unordered_set<std::string> FCreated;
  // Items whose state before the run is settled: backed up, or found absent. An item that the
  // run replaces twice (a transcript named by two sessions) is thus backed up once, as it was
  // before the run, and an item that the run itself created is never taken for an original.
  // Keyed as Windows compares names: two project keys that differ only in letter case are one
  // folder.
  std::unordered_set<std::string> FSettled;
};

void TImportRun::CheckNames(const std::vector<const TManifestSession*>& sessions,
                            const TImportOptions& options) const {
  const auto refused = FindRefusedNames(FPkg, sessions, options.History, options.Memory);
  if (refused.empty()) return;
  // An entry's text says nothing of the manifest; a name's does, and that nothing happened.
  const TRefusedName& first = refused.front();
  throw TError(RefusedNameText(first) + (first.IsEntry ? "" : kNothingImported));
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

const std::string& TImportRun::BackupFolder() {
  // Named in the result from the first copy on, even when that copy fails: a failure's
  // message says where the copies made so far lie.
  Result.BackupDir = FBackup.Folder();
  return Result.BackupDir;
}

void TImportRun::RecordWrite(const std::string& target, const std::string& relName,
                             const TWritten& written, std::vector<std::string> lines) {
  const std::string key = PathCaseKey(target);
  const bool replaces = !relName.empty() && FWriter.Attributes(target) != kInvalidAttributes &&
                        !FCreated.contains(key);
  if (replaces) BackupExisting(target, relName);
  if (!replaces) FCreated.insert(key);
  FBackup.Record({.Kind = replaces ? TRunStepKind::Replace : TRunStepKind::Create,
                  .Path = target,
                  .Backup = replaces ? relName : std::string(),
                  .Size = written.Size,
                  .Crc = written.Crc,
                  .Lines = std::move(lines)});
}

void TImportRun::RecordRemoval(const std::string& path, const std::string& relName) {
  BackupExisting(path, relName);
  FBackup.Record({.Kind = TRunStepKind::Remove, .Path = path, .Backup = relName});
  FCreated.erase(PathCaseKey(path));
}

void TImportRun::WriteWhole(const std::string& target, const std::string& relName,
                            const std::string& bytes, std::vector<std::string> lines) {
  TWritten written;
  written.Add(bytes);
  RecordWrite(target, relName, written, std::move(lines));
  FWriter.WriteBytes(target, bytes);
}

void TImportRun::BackupExisting(const std::string& path, const std::string& relName) {
  if (!FSettled.insert(PathCaseKey(relName)).second) return;
  const std::uint32_t attributes = FWriter.Attributes(path);
  if (attributes == kInvalidAttributes) return;
  const std::string target = JoinPath(BackupFolder(), relName);
  if ((attributes & kFolderAttribute) == 0) {
    if (!IsFile(target)) CopyFileAtomic(path, target);
  } else {
    BackupTree(path, target);
  }
}

void TImportRun::StartReading(const std::vector<const TManifestSession*>& sessions, bool history,
                              const std::vector<std::string>& memoryPrefixes, bool memoryFirst,
                              const std::vector<std::string>& promptEntries, TBytesProc bytes) {
  std::vector<TPlannedEntry> plan;
  const auto addUnder = [&](const std::string& prefix, bool rewriteJson) {
    for (auto& name : FPkg.EntriesUnder(prefix)) {
      const TEntryUse use = rewriteJson && IsJsonFile(name) ? TEntryUse::Json : TEntryUse::Raw;
      plan.push_back({std::move(name), use});
    }
  };
  if (memoryFirst)
    for (const auto& prefix : memoryPrefixes) addUnder(prefix, false);
  for (const TManifestSession* s : sessions) {
    plan.push_back({SessionEntryName(s->SessionId), TEntryUse::Session});
    for (const auto& t : s->Transcripts) {
      if (FPkg.HasEntry(TranscriptEntry(t))) plan.push_back({TranscriptEntry(t), TEntryUse::Json});
      addUnder(TranscriptFolderPrefix(t), true);
      for (const auto& slug : t.Plans) {
        if (FPkg.HasEntry(PlanEntryName(slug)))
          plan.push_back({PlanEntryName(slug), TEntryUse::Raw});
      }
      if (t.HasTasks) addUnder(TasksPrefix(t.CliSessionId), true);
      for (const auto& name : t.Todos) {
        const TEntryUse use = IsJsonFile(name) ? TEntryUse::Json : TEntryUse::Raw;
        if (FPkg.HasEntry(TodoEntryName(name))) plan.push_back({TodoEntryName(name), use});
      }
    }
    if (!history) continue;
    for (const auto& h : s->FileHistory) addUnder(HistoryPrefix(h), false);
  }
  if (!memoryFirst)
    for (const auto& prefix : memoryPrefixes) addUnder(prefix, false);
  for (const auto& name : promptEntries) plan.push_back({name, TEntryUse::Raw});
  FFeed = std::make_unique<TEntryFeed>(FPkg, FMapper, std::move(plan), std::move(bytes));
}

void TImportRun::WriteEntry(const std::string& entry, const std::string& target,
                            const std::string& relName) {
  TTreeWriter::TNewFile file = FWriter.Create(target);
  TWritten written;
  FFeed->TakeInPieces(entry, [&](std::string_view piece) {
    file.Write(piece.data(), piece.size());
    written.Add(piece);
  });
  RecordWrite(target, relName, written);
  file.Commit();
}

void TImportRun::ImportTranscript(const TManifestTranscript& t) {
  const std::string projectKey = LocalProjectKey(t.ProjectPath);
  const std::string projectFolder = JoinPath(FProjectsDir, projectKey);
  const std::string relFolder = JoinPath("projects", projectKey);
  const std::string entry = TranscriptEntry(t);
  if (FPkg.HasEntry(entry)) {
    const std::string name = t.CliSessionId + ".jsonl";
    const std::string target = JoinPath(projectFolder, name);
    WriteEntry(entry, target, JoinPath(relFolder, name));
    const std::string marker = ReleasedMarkerName(t.CliSessionId);
    const std::string markerPath = JoinPath(projectFolder, marker);
    if (FWriter.IsFile(markerPath)) {
      RecordRemoval(markerPath, JoinPath(relFolder, marker));
      FWriter.RemoveFile(markerPath);
    }
  }
  const std::string prefix = TranscriptFolderPrefix(t);
  const std::vector<std::string> names = FPkg.EntriesUnder(prefix);
  if (names.empty()) return;
  const std::string folder = JoinPath(projectFolder, t.CliSessionId);
  const std::string relCompanion = JoinPath(relFolder, t.CliSessionId);
  BackupExisting(folder, relCompanion);
  // The folder's copy holds each file's original.
  for (const auto& name : names) {
    const std::string rest = name.substr(prefix.size());
    WriteEntry(name, JoinPath(folder, rest), JoinPath(relCompanion, rest));
  }
}

// In the order StartReading plans them. The task lists' folder is backed up whole, as a
// companion folder is, since a task list of the session may hold files that the package does
// not; plans and to-do lists file by file.
void TImportRun::ImportSessionFiles(const TManifestTranscript& t) {
  for (const auto& slug : t.Plans) {
    const std::string entry = PlanEntryName(slug);
    if (!FPkg.HasEntry(entry)) continue;
    const std::string name = PlanFileName(slug);
    WriteEntry(entry, JoinPath(FLoc.PlansDir(), name), JoinPath("plans", name));
    ++Result.PlanFiles;
  }
  if (t.HasTasks) {
    const std::string prefix = TasksPrefix(t.CliSessionId);
    const std::vector<std::string> names = FPkg.EntriesUnder(prefix);
    const std::string folder = JoinPath(FLoc.TasksDir(), t.CliSessionId);
    const std::string relTasks = JoinPath("tasks", t.CliSessionId);
    if (!names.empty()) BackupExisting(folder, relTasks);
    for (const auto& name : names) {
      const std::string rest = name.substr(prefix.size());
      WriteEntry(name, JoinPath(folder, rest), JoinPath(relTasks, rest));
      ++Result.TaskFiles;
    }
  }
  for (const auto& name : t.Todos) {
    const std::string entry = TodoEntryName(name);
    if (!FPkg.HasEntry(entry)) continue;
    WriteEntry(entry, JoinPath(FLoc.TodosDir(), name), JoinPath("todos", name));
    ++Result.TodoFiles;
  }
}

void TImportRun::ImportSession(const TManifestSession& s, bool history) {
  const TAccountDir& account = AccountOf(s);
  const std::string metaName = s.SessionId + ".json";
  const std::string metaPath = JoinPath(account.Dir, metaName);
  const std::string metadata = FFeed->TakeWhole(SessionEntryName(s.SessionId));
  for (const auto& t : s.Transcripts) {
    ImportTranscript(t);
    ImportSessionFiles(t);
  }
  if (history) {
    for (const auto& h : s.FileHistory) {
      const std::string prefix = HistoryPrefix(h);
      const std::string folder = JoinPath(FLoc.FileHistoryDir(), h);
      const std::string relFolder = JoinPath("file-history", h);
      // A snapshot here may be the checkpoint of a session that went on on this computer:
      // backed up like every other file the run replaces.
      for (const auto& name : FPkg.EntriesUnder(prefix)) {
        const std::string rest = name.substr(prefix.size());
        WriteEntry(name, JoinPath(folder, rest), JoinPath(relFolder, rest));
      }
    }
  }
  if (FRelink) RemoveMovedCopies(s);
  // The deletion marker goes before the metadata file: once the metadata is in place a later
  // run without overwriting skips the session, so a marker left behind by an interruption
  // right after the metadata was written would stay for good.
  const std::string relAccount =
      JoinPath(JoinPath(kSessionsFolder, account.AccountId), account.OrgId);
  const std::string deletionMarker = JoinPath(account.Dir, DeletionMarkerName(s.SessionId));
  if (FWriter.IsFile(deletionMarker)) {
    RecordRemoval(deletionMarker, JoinPath(relAccount, DeletionMarkerName(s.SessionId)));
    FWriter.RemoveFile(deletionMarker);
  }
  // The metadata file goes last: until it is in place the session counts as absent, so an
  // interrupted session is imported again, whole, by the next run.
  WriteWhole(metaPath, JoinPath(relAccount, metaName), metadata);
  ++Result.Imported;
}

// The copies are removed before the metadata file, not after it: until the metadata names the
// new folder, the session still counts as one to move, so a run that ends in between is
// completed by the next one. The transcript goes last, so that a copy found by a later run
// is never one whose companion folder is already gone while the transcript is not.
void TImportRun::RemoveMovedCopies(const TManifestSession& s) {
  for (const auto& t : s.Transcripts) {
    const auto copies = FRelink->MovedCopies.find(t.CliSessionId);
    if (copies == FRelink->MovedCopies.end()) continue;
    const std::string newKey = PathCaseKey(LocalProjectKey(t.ProjectPath));
    for (const std::string& key : copies->second) {
      if (PathCaseKey(key) == newKey) continue;
      const std::string folder = JoinPath(FProjectsDir, key);
      const std::string relFolder = JoinPath("projects", key);
      for (const std::string& name :
           {t.CliSessionId, ReleasedMarkerName(t.CliSessionId), t.CliSessionId + ".jsonl"}) {
        const std::string path = JoinPath(folder, name);
        if (FWriter.Attributes(path) == kInvalidAttributes) continue;
        RecordRemoval(path, JoinPath(relFolder, name));
        FWriter.DeleteTree(path);
      }
    }
  }
}

void TImportRun::MergeMemory(const std::set<std::string>& projectKeys) {
  for (const auto& m : FPkg.Manifest().Memories) {
    if (!MergesMemory(m, projectKeys)) continue;
    const std::string prefix = MemoryPrefix(m.ProjectKey);
    const std::string folder =
        JoinPath(JoinPath(FProjectsDir, LocalProjectKey(m.ProjectPath)), "memory");
    for (const auto& name : FPkg.EntriesUnder(prefix)) {
      const std::string target = JoinPath(folder, name.substr(prefix.size()));
      if (FWriter.Attributes(target) != kInvalidAttributes) {
        FFeed->Skip(name);
        ++Result.MemoryKept;
      } else {
        WriteEntry(name, target);
        ++Result.MemoryFiles;
      }
    }
  }
}

// Claude Code writes the file while it runs, which the import refuses (or the user allowed):
// the file is read, merged and replaced in one go, the earlier one backed up first.
void TImportRun::MergePromptHistory(const std::vector<std::string>& entries) {
  std::vector<std::string> lines;
  for (const auto& name : entries) {
    const std::string text = FFeed->TakeWhole(name);
    for (std::string_view line : HistoryLines(text)) lines.push_back(MapHistoryLine(line, FMapper));
  }
  if (lines.empty()) return;
  const std::string path = FLoc.PromptHistoryFile();
  const bool exists = FWriter.IsFile(path);
  std::vector<std::string> added;
  const std::string merged =
      MergeHistory(exists ? ReadFileBytes(path) : std::string(), lines, Result.PromptLines, &added);
  if (Result.PromptLines == 0) return;
  WriteWhole(path, "history.jsonl", merged, std::move(added));
}

// Everything of a run after the names were checked: what it writes goes into run.Result as it
// is done, so that a failure can say how far the run came.
void WriteSessions(TImportRun& run, const TImportPackage& pkg,
                   const std::vector<const TManifestSession*>& selected,
                   const TImportOptions& options, const TLocations& loc,
                   const TJobProgress& progress) {
  // Which sessions are written is settled before reading starts, so that the reading thread
  // knows every entry in the order the writing takes them. A session is skipped as it would be
  // when its turn came: present before the run, or (listed twice) written earlier in it.
  std::set<std::string> projectKeys;
  std::vector<bool> skip(selected.size());
  std::vector<const TManifestSession*> written;
  std::set<std::string> writtenIds;
  for (std::size_t i = 0; i < selected.size(); ++i) {
    const TManifestSession& s = *selected[i];
    for (const auto& t : s.Transcripts) InsertMemoryKeys(t, projectKeys);
    const std::string metaPath = CombinePath(run.AccountOf(s).Dir, s.SessionId + ".json");
    const bool present = writtenIds.contains(s.SessionId) || run.Writer().IsFile(metaPath);
    skip[i] = !ImportWritesSession(present, options.Overwrite);
    if (skip[i]) continue;
    written.push_back(&s);
    writtenIds.insert(s.SessionId);
  }
  std::vector<std::string> memoryPrefixes;
  if (options.Memory) {
    for (const auto& m : pkg.Manifest().Memories)
      if (run.MergesMemory(m, projectKeys)) memoryPrefixes.push_back(MemoryPrefix(m.ProjectKey));
  }
  // Moved sessions are taken up again by a later run only while their metadata names the old
  // folder (see ImportMovedSessions).
  std::vector<std::string> promptEntries;
  for (const TManifestSession* s : written) {
    const std::string name = PromptHistoryEntryName(s->SessionId);
    if (pkg.HasEntry(name)) promptEntries.push_back(name);
  }
  std::vector<std::string> ids;
  for (const TManifestSession* s : written) ids.push_back(s->SessionId);
  run.SetSessions(std::move(ids));
  // The first change: the record is made just before it, with the sessions in its header.
  run.Writer().EnsureFolder(loc.ProjectsDir());
  const bool memoryFirst = run.MovesSessions();
  run.StartReading(written, options.History, memoryPrefixes, memoryFirst, promptEntries,
                   progress.Bytes);
  if (memoryFirst && options.Memory) run.MergeMemory(projectKeys);

  for (std::size_t i = 0; i < selected.size(); ++i) {
    // Between two sessions every file written is complete: the one safe place to stop.
    if (progress.StopAsked()) {
      run.Result.Stopped = true;
      return;
    }
    const TManifestSession& s = *selected[i];
    progress.Step(SessionProgressText(i + 1, selected.size(), s.Title));
    if (skip[i]) {
      ++run.Result.Skipped;
      continue;
    }
    run.ImportSession(s, options.History);
  }
  if (!memoryFirst && options.Memory) run.MergeMemory(projectKeys);
  run.MergePromptHistory(promptEntries);
}

// Both imports' run; relink is null for an import of another computer's sessions.
TImportResult RunImport(TImportPackage& pkg, const std::vector<std::string>& ids,
                        const TPathMapper& mapper, const TAccountDir& account,
                        const TImportOptions& options, const TRelinkImport* relink,
                        const TLocations& loc, const TJobProgress& progress) {
  // Paths into the source's project folders name the folders that this run writes.
  const TPathMapper withProjects = mapper.WithRules(
      ProjectFolderRules(pkg.Manifest(), loc.ProjectsDir(), [&](const std::string& projectPath) {
        return ResolveProjectKey(mapper.Map(projectPath), loc);
      }));
  TImportRun run(pkg, withProjects, account, loc, relink);
  const std::set<std::string> wanted(ids.begin(), ids.end());
  std::vector<const TManifestSession*> selected;
  for (const auto& s : pkg.Manifest().Sessions) {
    if (wanted.contains(s->SessionId)) selected.push_back(s.get());
  }
  run.CheckNames(selected, options);
  run.Result.Chosen = static_cast<std::int32_t>(selected.size());
  try {
    WriteSessions(run, pkg, selected, options, loc, progress);
  } catch (const std::exception& e) {
    throw TImportFailed(e.what(), run.Result);
  }
  return run.Result;
}

}  // namespace

TImportResult ImportSessions(TImportPackage& pkg, const std::vector<std::string>& ids,
                             const TPathMapper& mapper, const TAccountDir& account,
                             const TImportOptions& options, const TLocations& loc,
                             const TJobProgress& progress) {
  RemoveLeftoverRelinkPackages();
  return RunImport(pkg, ids, mapper, account, options, nullptr, loc, progress);
}

TImportResult ImportMovedSessions(TImportPackage& pkg, const std::vector<std::string>& ids,
                                  const TPathMapper& mapper, const TAccountDir& account,
                                  const TImportOptions& options, const TRelinkImport& relink,
                                  const TLocations& loc, const TJobProgress& progress) {
  return RunImport(pkg, ids, mapper, account, options, &relink, loc, progress);
}
