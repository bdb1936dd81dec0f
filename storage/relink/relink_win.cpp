#include "storage/relink/relink.h"

#include <windows.h>

#include <algorithm>
#include <map>
#include <set>

#include "base/error.h"
#include "base/nfc.h"
#include "base/progress.h"
#include "base/text.h"
#include "paths/path_mapper.h"
#include "paths/rule_target.h"
#include "storage/export/export.h"
#include "storage/files/fs.h"
#include "storage/import/import.h"
#include "storage/import/relink_leftovers.h"
#include "storage/local/catalogue.h"
#include "storage/local/locations.h"
#include "storage/local/project_folder.h"
#include "storage/local/run_lock.h"
#include "storage/package/manifest.h"
#include "storage/package/package_reader.h"
#include "system/clock.h"
#include "system/environment.h"
#include "system/handle_win.h"
#include "system/os_error.h"
#include "system/path_case.h"
#include "system/wide_win.h"

namespace {

constexpr std::string_view kPackagePrefix = "mappenzug-umhaengen-";

// Equal for two spellings of one folder, as Windows compares paths, and for a name macOS
// spelled decomposed and the same name composed.
std::string FolderKey(std::string folder) {
  std::replace(folder.begin(), folder.end(), '/', '\\');
  return PathCaseKey(text::ToNfc(folder));
}

TPathMapper MoveMapper(const std::string& from, const std::string& to) {
  return TPathMapper({TPathRule::Create(from, to)}, {.SourceWindows = true});
}

std::wstring LongWide(std::string_view path) { return ToWide(ToLongPath(path)); }

// The temporary package lies in the user's folder for temporary files and goes when the run
// ends. A run that is killed leaves it behind, so the run holds a lock file beside it open,
// unshared and deleted when closed, until the package is gone: a lock that another process can
// remove belongs to a run that no longer lives, whoever has its process id by then.
class TTemporaryPackage {
public:
  TTemporaryPackage()
      : FBase(JoinPath(TemporaryFolder(), std::string(kRelinkPackagePrefix) +
                                              BackupFolderName(LocalNow()) + "-" +
                                              std::to_string(::GetCurrentProcessId()))) {
    const std::string lock = FBase + ".lock";
    const HANDLE handle = ::CreateFileW(LongWide(lock).c_str(), GENERIC_WRITE, 0, nullptr,
                                        CREATE_NEW, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    const DWORD code = ::GetLastError();
    FLock.Reset(handle);
    if (!FLock) ThrowOsError(kCannotCreateFile, lock, code);
  }
  // The package goes first, then the lock with it.
  ~TTemporaryPackage() { RemoveFile(Path()); }
  TTemporaryPackage(const TTemporaryPackage&) = delete;
  TTemporaryPackage& operator=(const TTemporaryPackage&) = delete;
  std::string Path() const { return FBase + ".zip"; }

private:
  std::string FBase;
  THandle<TFileHandleTraits> FLock;
};

// The copies that sessions not in the plan read: theirs to keep.
void KeepCopiesOfStayingSessions(const TSessionList& sessions, TRelinkPlan& plan) {
  std::set<const TLocalSession*> moving;
  for (const TRelinkSession& item : plan.Sessions) moving.insert(item.Session);
  for (const auto& s : sessions) {
    if (moving.contains(s.get())) continue;
    for (const TLocalTranscript& t : s->Transcripts) {
      const auto copies = plan.OldCopies.find(t.CliSessionId);
      if (copies == plan.OldCopies.end()) continue;
      std::erase_if(copies->second, [&](const std::string& key) {
        return PathCaseKey(key) == PathCaseKey(t.ProjectKey);
      });
    }
  }
}

// The memory folders under the old keys that the package carried: the merge leaves them.
std::vector<std::string> OldMemoryFolders(const TManifest& manifest, const TPathMapper& mapper,
                                          const TLocations& loc) {
  std::vector<std::string> folders;
  for (const TManifestProject& m : manifest.Memories) {
    const std::string newKey = ResolveProjectKey(mapper.Map(m.ProjectPath), loc);
    if (PathCaseKey(newKey) != PathCaseKey(m.ProjectKey))
      folders.push_back(JoinPath(JoinPath(loc.ProjectsDir(), m.ProjectKey), "memory"));
  }
  return folders;
}

}  // namespace

TRelinkPlan PlanRelink(const TSessionList& sessions, std::string_view from, std::string_view to,
                       std::string_view accountId, const TLocations& loc) {
  TRelinkPlan plan{WithoutTrailingSeparators(from), WithoutTrailingSeparators(to), {}, {}};
  // A relative target would be written into metadata and transcripts as it stands.
  if (!IsFullWindowsFolder(plan.To)) throw TError(text::Format(kRelinkNotFullPathText, {plan.To}));
  if (FolderKey(plan.From) == FolderKey(plan.To)) {
    throw TError(text::Format(kRelinkSameFolderText, {plan.From, plan.To}));
  }
  const TPathMapper mapper = MoveMapper(plan.From, plan.To);
  const TPathMapper back = MoveMapper(plan.To, plan.From);
  std::string mapped;
  // Moved into itself, every later run would move it again.
  if (mapper.TryMap(plan.To, mapped))
    throw TError(text::Format(kRelinkInsideOldText, {plan.To, plan.From}));
  std::map<std::string, bool> folders;
  for (const auto& s : sessions) {
    if (!accountId.empty() && s->Account.Id() != accountId) continue;
    TRelinkSession item;
    if (!mapper.TryMap(s->Cwd, item.NewCwd)) continue;
    item.Session = s.get();
    const auto [folder, isNew] = folders.try_emplace(item.NewCwd, false);
    if (isNew) folder->second = IsFolder(item.NewCwd);
    item.NewCwdExists = folder->second;
    for (const TLocalTranscript& t : s->Transcripts) {
      const std::string projectPath =
          TranscriptProjectPath(ReadTranscriptCwd(t.FileName), s->Cwd, t.ProjectKey);
      item.OldKeys.push_back(t.ProjectKey);
      item.NewKeys.push_back(ResolveProjectKey(mapper.Map(projectPath), loc));
      std::vector<std::string>& copies = plan.OldCopies[t.CliSessionId];
      for (const std::string& key : {t.ProjectKey, ResolveProjectKey(back.Map(projectPath), loc)}) {
        const bool listed = std::any_of(copies.begin(), copies.end(), [&](const std::string& k) {
          return PathCaseKey(k) == PathCaseKey(key);
        });
        const std::string file =
            JoinPath(JoinPath(loc.ProjectsDir(), key), t.CliSessionId + ".jsonl");
        if (!listed && IsFile(file)) copies.push_back(key);
      }
    }
    plan.Sessions.push_back(std::move(item));
  }
  if (plan.Sessions.empty()) throw TError(text::Format(kRelinkNothingBelowText, {plan.From}));
  // The package holds a session id once: the same session in two account folders (imported
  // into both) would be written twice into one of them.
  std::set<std::string> ids;
  for (const TRelinkSession& item : plan.Sessions) {
    if (!ids.insert(item.Session->SessionId).second) {
      throw TError(text::Format(kRelinkInTwoAccountsText, {item.Session->SessionId}));
    }
  }
  KeepCopiesOfStayingSessions(sessions, plan);
  return plan;
}

TRelinkResult Relink(const TRelinkPlan& plan, const TLocations& loc, const TJobProgress& progress) {
  const TPathMapper mapper = MoveMapper(plan.From, plan.To);
  const TPathMapper back = MoveMapper(plan.To, plan.From);
  std::vector<const TLocalSession*> sessions;
  std::vector<std::string> ids;
  std::map<std::string, TAccountDir> accounts;
  for (const TRelinkSession& item : plan.Sessions) {
    sessions.push_back(item.Session);
    ids.push_back(item.Session->SessionId);
    accounts.emplace(item.Session->SessionId, item.Session->Account);
  }
  // Over both halves: an import between them would be undone by the import of what was exported.
  const TRunLock lock(loc);
  RemoveLeftoverRelinkPackages();
  const TTemporaryPackage temporary;
  // The file history stays as it is: its folders are named by transcript ids, which do not
  // change, and its content is not rewritten.
  // One bar for both halves: the export into the temporary package fills its first half, the
  // import its second. A stop during the export leaves everything as it was.
  const auto half = [&progress](std::uint64_t base) {
    return [&progress, base](std::uint64_t done, std::uint64_t total) {
      progress.Advance(base + static_cast<std::uint64_t>(Permille(done, total)) / 2, 1000);
    };
  };
  TJobProgress exporting;
  exporting.Bytes = half(0);
  exporting.Stop = progress.Stop;
  try {
    ExportSessions(sessions,
                   {.Memory = true, .History = false, .MovedTo = &mapper, .MovedBack = &back}, loc,
                   temporary.Path(), exporting);
  } catch (const TJobStopped&) {
    throw TJobStopped(std::string(kRelinkStoppedText));
  }
  const auto package = TImportPackage::Open(temporary.Path());
  TJobProgress importing = progress;
  importing.Bytes = half(500);
  TImportResult imported;
  try {
    imported = ImportMovedSessions(*package, ids, mapper, sessions.front()->Account,
                                   {.Overwrite = true, .Memory = true, .History = false},
                                   {.MovedCopies = plan.OldCopies,
                                    .Accounts = accounts,
                                    .Source = plan.From + " → " + plan.To},
                                   loc, importing);
  } catch (const TError& e) {
    throw TError(std::string(e.what()) + "\r\n" + std::string(kRelinkIncompleteText));
  }
  return {.Chosen = imported.Chosen,
          .Relinked = imported.Imported,
          .MemoryFiles = imported.MemoryFiles,
          .MemoryKept = imported.MemoryKept,
          .MemoryLeft = OldMemoryFolders(package->Manifest(), mapper, loc),
          .BackupDir = imported.BackupDir,
          .Stopped = imported.Stopped};
}
