// The restore: a plan from the record (or, for an older folder, from the copies it holds),
// checked against the files as they are now, then carried out as a run of its own.
#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "base/error.h"
#include "base/text.h"
#include "paths/rule_target.h"
#include "storage/files/fs.h"
#include "storage/files/run_backup.h"
#include "storage/files/run_record.h"
#include "storage/files/tree_writer.h"
#include "storage/import/import.h"
#include "storage/local/locations.h"
#include "storage/local/prompt_history.h"
#include "storage/local/run_lock.h"
#include "storage/restore/restore.h"
#include "system/clock.h"
#include "system/path_case.h"

namespace {

struct TFileState {
  bool Exists = false;
  std::int64_t Size = 0;
  std::uint32_t Crc = 0;
  bool operator==(const TFileState&) const = default;
};

TFileState StateOf(const std::string& path) {
  if (!IsFile(path)) return {};
  const std::string bytes = ReadFileBytes(path);
  return {true, static_cast<std::int64_t>(bytes.size()), Crc32Of(bytes)};
}

// What the run did to one path: how it was before (a copy, or absent), and what the run left.
struct TPathChange {
  std::string Path = {};
  std::string Original = {};  // the copy's full path; empty when the path was absent before
  std::optional<TFileState> Left = {};  // none when the run's last step removed it
  std::vector<std::string> Lines = {};  // merged in by the run
  bool Known = true;                    // false: an older folder, what the run left is unknown
};

enum class TAction { None, PutBack, Remove, TakeLines, Keep };

struct TPlanned {
  TPathChange Change = {};
  TAction Action = TAction::None;
  bool Replaces = false;  // PutBack over a file that is there
  std::string Reason = {};
};

bool IsMetadata(const std::string& path) {
  const std::string key = PathCaseKey(path);
  return key.find(PathCaseKey(std::string("\\") + std::string(kSessionsFolder) + "\\")) !=
             std::string::npos &&
         IsJsonFile(path);
}

// Every file below folder, relative to it.
std::vector<std::string> FilesBelow(const std::string& folder) {
  std::vector<std::string> found;
  std::vector<std::string> pending{""};
  while (!pending.empty()) {
    const std::string rel = std::move(pending.back());
    pending.pop_back();
    std::vector<std::string> names, folders;
    ListFolder(rel.empty() ? folder : JoinPath(folder, rel), &names, &folders);
    for (const auto& n : names) found.push_back(rel.empty() ? n : JoinPath(rel, n));
    for (const auto& f : folders) pending.push_back(rel.empty() ? f : JoinPath(rel, f));
  }
  return found;
}

struct TChanges {
  std::vector<TPathChange> Files = {};
  std::vector<std::string> MadeFolders = {};     // by the run: removed when empty
  std::vector<std::string> RemovedFolders = {};  // by the run (a restore): made again
};

TChanges ChangesOfRecord(const TRunRecord& record, const std::string& backup) {
  TChanges changes;
  std::map<std::string, std::size_t> index;
  const auto entry = [&](const std::string& path, const std::string& original) -> TPathChange& {
    const auto [it, isNew] = index.try_emplace(PathCaseKey(path), changes.Files.size());
    if (isNew) changes.Files.push_back({.Path = path, .Original = original});
    return changes.Files[it->second];
  };
  for (const TRunStep& step : record.Steps) {
    const std::string original = step.Backup.empty() ? "" : JoinPath(backup, step.Backup);
    switch (step.Kind) {
      case TRunStepKind::Folder:
        changes.MadeFolders.push_back(step.Path);
        break;
      case TRunStepKind::RemoveFolder:
        changes.RemovedFolders.push_back(step.Path);
        break;
      case TRunStepKind::Create:
      case TRunStepKind::Replace: {
        TPathChange& c = entry(step.Path, original);
        c.Left = TFileState{true, step.Size, step.Crc};
        c.Lines = step.Lines;
        break;
      }
      case TRunStepKind::Remove:
        if (IsFolder(original)) {
          for (const auto& rel : FilesBelow(original))
            entry(JoinPath(step.Path, rel), JoinPath(original, rel)).Left.reset();
        } else {
          entry(step.Path, original).Left.reset();
        }
        break;
    }
  }
  return changes;
}

// Where an older folder's copy goes back: its name mirrors the path below the desktop data
// folder (the sessions' metadata) or the configuration folder.
std::string TargetOfCopy(const std::string& rel, const TLocations& loc) {
  const std::string prefix = std::string(kSessionsFolder) + "\\";
  if (!PathCaseKey(rel).starts_with(PathCaseKey(prefix))) return JoinPath(loc.ConfigDir, rel);
  const std::string rest = rel.substr(prefix.size());
  const std::size_t a = rest.find('\\');
  const std::size_t b = a == std::string::npos ? a : rest.find('\\', a + 1);
  if (b != std::string::npos) {
    for (const TAccountDir& account : loc.AccountDirs()) {
      if (account.AccountId == rest.substr(0, a) && account.OrgId == rest.substr(a + 1, b - a - 1))
        return JoinPath(account.Dir, rest.substr(b + 1));
    }
  }
  return JoinPath(loc.AppDir, rel);
}

TChanges ChangesOfCopies(const std::string& backup, const TLocations& loc) {
  TChanges changes;
  for (const auto& rel : FilesBelow(backup)) {
    changes.Files.push_back(
        {.Path = TargetOfCopy(rel, loc), .Original = JoinPath(backup, rel), .Known = false});
  }
  return changes;
}

TPlanned Decide(TPathChange change) {
  TPlanned p{.Change = std::move(change)};
  const TPathChange& c = p.Change;
  const TFileState now = StateOf(c.Path);
  const bool hasOriginal = !c.Original.empty();
  if (!now.Exists) {
    p.Action = hasOriginal ? TAction::PutBack : TAction::None;
  } else if (hasOriginal && now == StateOf(c.Original)) {
    p.Action = TAction::None;  // as it was: the run ended before this change
  } else if (!c.Known || (c.Left && now == *c.Left)) {
    p.Action = hasOriginal ? TAction::PutBack : TAction::Remove;
    p.Replaces = hasOriginal;
  } else if (!c.Lines.empty()) {
    p.Action = TAction::TakeLines;
  } else {
    p.Action = TAction::Keep;
    p.Reason = c.Left ? kChangedSinceText : kMadeSinceText;
  }
  return p;
}

// The order of a restore: what comes back into an empty place first, then the metadata files,
// then everything else. A half-done restore thus never shows a session whose transcript is
// gone: a session the run created loses its metadata before its transcripts, and a moved
// session gets its old transcripts back before its old metadata.
int Phase(const TPlanned& p) {
  if (IsMetadata(p.Change.Path)) return 1;
  return p.Action == TAction::PutBack && !p.Replaces ? 0 : 2;
}

// Backup names of the restore's own copies, mirroring the paths as the runs' do.
std::string RelativeName(const std::string& path, const TLocations& loc) {
  for (const std::string* root : {&loc.ConfigDir, &loc.AppDir, &loc.StoreAppDir}) {
    if (root->empty()) continue;
    const std::string prefix = PathCaseKey(WithoutTrailingSeparators(*root) + "\\");
    if (PathCaseKey(path).starts_with(prefix)) return path.substr(prefix.size());
  }
  std::string rel = path;
  std::erase(rel, ':');
  return JoinPath("andere", rel);
}

class TRestoreRun {
public:
  TRestoreRun(const TLocations& ALoc, const std::string& AName, std::vector<std::string> sessions)
      : FLoc(ALoc),
        FBackup(ALoc.BackupsDir(), BackupFolderName(LocalNow()),
                {.Kind = "restore",
                 .StartedAt = NowMilliseconds(),
                 .Source = AName,
                 .Sessions = std::move(sessions),
                 .ConfigDir = ALoc.ConfigDir,
                 .AppDir = ALoc.AppDir}) {}

  void MakeFolder(const std::string& folder) {
    if (IsFolder(folder)) return;
    const std::string parent = ParentFolder(folder);
    if (!parent.empty() && parent != folder) MakeFolder(parent);
    FBackup.Record({.Kind = TRunStepKind::Folder, .Path = folder});
    EnsureFolder(folder);
  }

  void Carry(const TPlanned& p) {
    const std::string& path = p.Change.Path;
    switch (p.Action) {
      case TAction::PutBack: {
        const TFileState back = StateOf(p.Change.Original);
        if (p.Replaces) {
          FBackup.Record({.Kind = TRunStepKind::Replace,
                          .Path = path,
                          .Backup = Copy(path),
                          .Size = back.Size,
                          .Crc = back.Crc});
        } else {
          MakeFolder(ParentFolder(path));
          FBackup.Record(
              {.Kind = TRunStepKind::Create, .Path = path, .Size = back.Size, .Crc = back.Crc});
        }
        CopyFileAtomic(p.Change.Original, path);
        break;
      }
      case TAction::Remove:
        FBackup.Record({.Kind = TRunStepKind::Remove, .Path = path, .Backup = Copy(path)});
        RemoveFile(path);
        break;
      case TAction::TakeLines: {
        const std::string bytes = WithoutLines(ReadFileBytes(path), p.Change.Lines);
        FBackup.Record({.Kind = TRunStepKind::Replace,
                        .Path = path,
                        .Backup = Copy(path),
                        .Size = static_cast<std::int64_t>(bytes.size()),
                        .Crc = Crc32Of(bytes)});
        TTreeWriter writer;
        writer.WriteBytes(path, bytes);
        break;
      }
      case TAction::None:
      case TAction::Keep:
        break;
    }
  }

  // A folder the run made, once the restore emptied it.
  bool RemoveIfEmpty(const std::string& folder) {
    if (!IsFolder(folder) || !ListFolderEntries(folder).empty()) return false;
    FBackup.Record({.Kind = TRunStepKind::RemoveFolder, .Path = folder});
    DeleteTree(folder);
    return true;
  }

  const std::string& Folder() const { return FBackup.FolderIfMade(); }

private:
  // The file as it is now, into the restore's own backup folder.
  std::string Copy(const std::string& path) {
    const std::string rel = RelativeName(path, FLoc);
    CopyFileAtomic(path, JoinPath(FBackup.Folder(), rel));
    return rel;
  }

  const TLocations& FLoc;
  TRunBackup FBackup;
};

}  // namespace

TRestoreResult RestoreBackup(const TLocations& loc, std::string_view name, bool dryRun) {
  const std::string folder = JoinPath(loc.BackupsDir(), name);
  if (!IsBackupFolderName(name) || !IsFolder(folder))
    throw TError(text::Format(kNoSuchBackupText, {std::string(name)}));
  TRestoreResult result{.Backup = folder};
  const bool hasRecord = IsFile(JoinPath(folder, kRunRecordName));
  const auto record = hasRecord ? ReadRunRecord(folder) : std::nullopt;
  if (hasRecord && !record)
    throw TError(text::Format(kNoSuchBackupText, {std::string(name)}) + " " +
                 std::string(kUnreadableRecordNote));
  result.HasRecord = record.has_value();
  // Planned under the lock, so that no run changes the files between the look and the change.
  std::optional<TRunLock> lock;
  if (!dryRun) lock.emplace(loc);
  TChanges changes = record ? ChangesOfRecord(*record, folder) : ChangesOfCopies(folder, loc);
  std::vector<TPlanned> plan;
  for (TPathChange& c : changes.Files) plan.push_back(Decide(std::move(c)));
  std::stable_sort(plan.begin(), plan.end(),
                   [](const TPlanned& a, const TPlanned& b) { return Phase(a) < Phase(b); });
  for (const TPlanned& p : plan) {
    if (p.Action == TAction::PutBack || p.Action == TAction::TakeLines)
      result.Restored.push_back(p.Change.Path);
    else if (p.Action == TAction::Remove)
      result.Removed.push_back(p.Change.Path);
    else if (p.Action == TAction::Keep)
      result.Kept.push_back({p.Change.Path, p.Reason});
  }
  if (dryRun) return result;

  TRestoreRun run(loc, std::string(name),
                  record ? record->Header.Sessions : std::vector<std::string>());
  for (const std::string& f : changes.RemovedFolders) run.MakeFolder(f);
  for (const TPlanned& p : plan) run.Carry(p);
  // Deepest first: a folder's own folders go before it.
  std::vector<std::string> made = changes.MadeFolders;
  std::sort(made.begin(), made.end(),
            [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  for (const std::string& f : made) run.RemoveIfEmpty(f);
  result.BackupDir = run.Folder();
  return result;
}
