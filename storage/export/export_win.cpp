// ExportSessions: first plans the whole package (every file with its entry name, and the
// manifest), checks every name and that the target can be replaced, then streams the files
// into the package; the manifest is the last entry.
#include <windows.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>

#include "base/error.h"
#include "base/progress.h"
#include "storage/export/export.h"
#include "storage/files/file_stream.h"
#include "storage/files/fs.h"
#include "storage/local/catalogue.h"
#include "storage/local/locations.h"
#include "storage/local/project_folder.h"
#include "storage/local/prompt_history.h"
#include "storage/local/session_files.h"
#include "storage/local/repository_root.h"
#include "storage/package/entry_names.h"
#include "storage/package/manifest.h"
#include "system/clock.h"
#include "system/handle_win.h"
#include "system/os_error.h"
#include "system/path_case.h"
#include "system/wide_win.h"

namespace {

std::wstring LongWide(std::string_view path) { return ToWide(ToLongPath(path)); }

// The finished package replaces an earlier file of its name by a rename, which fails while any
// program holds that file open (the import tab's open package, for one) or while it is
// read-only: after the whole work. So the target is asked first, opened for deletion and
// unshared as the rename needs it. Returns whether there is an earlier file.
bool CheckReplaceable(const std::string& zipName) {
  const std::uint32_t attributes = PathAttributes(zipName);
  if (attributes == kInvalidAttributes) return false;
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0)
    ThrowOsError(kCannotReplaceText, zipName, ERROR_ACCESS_DENIED);
  const HANDLE handle = ::CreateFileW(LongWide(zipName).c_str(), DELETE, 0, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
  const DWORD code = ::GetLastError();
  const TFileHandle file(handle);
  if (!file) ThrowOsError(kCannotReplaceText, zipName, code);
  return true;
}

// Opened unshared, a temporary file that its export still writes cannot be opened (that export
// holds it so until it has its final name), and no other program can open it while it is
// looked at and removed.
void RemoveIfUnfinishedExport(const std::string& path) {
  const TFileHandle file(::CreateFileW(LongWide(path).c_str(), GENERIC_READ | DELETE, 0, nullptr,
                                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return;
  std::string head(kUnfinishedPackageProbeSize, '\0');
  std::size_t got = 0;
  while (got < head.size()) {
    DWORD read = 0;
    if (!::ReadFile(file.Get(), head.data() + got, static_cast<DWORD>(head.size() - got), &read,
                    nullptr))
      return;
    if (read == 0) break;
    got += read;
  }
  head.resize(got);
  if (!IsUnfinishedPackageStart(head)) return;
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = TRUE;
  ::SetFileInformationByHandle(file.Get(), FileDispositionInfo, &disposition, sizeof disposition);
}

std::string MemoryFolder(const TLocations& loc, std::string_view projectKey) {
  return CombinePath(CombinePath(loc.ProjectsDir(), projectKey), "memory");
}

// The files of one session, written after its progress text.
struct TSessionFiles {
  std::string Title;
  std::vector<TPackedFile> Files;
};

// What a run will write: every file under its entry name, in package order, and the manifest
// that describes it. Planned before the first byte is written, so that a name the import
// would refuse stops the export while nothing exists yet.
class TPackagePlan {
public:
  TPackagePlan(const TExportOptions& AOptions, const TLocations& ALoc)
      : FOptions(AOptions), FLoc(ALoc) {}

  void AddSession(const TLocalSession& s) {
    CheckId(s.MetaFile, s.SessionId);
    TSessionFiles& files = FSessions.emplace_back();
    files.Title = s.Title;
    std::int64_t metaSize = s.Size;
    for (const TLocalTranscript& t : s.Transcripts) metaSize -= t.Size + t.FolderSize;
    files.Files.push_back(
        {s.MetaFile, "sessions/" + s.SessionId + ".json", std::max<std::int64_t>(metaSize, 0)});
    auto entry = std::make_unique<TManifestSession>();
    entry->SessionId = s.SessionId;
    entry->AccountId = s.Account.AccountId;
    entry->OrgId = s.Account.OrgId;
    entry->Title = s.Title;
    entry->Cwd = s.Cwd;
    entry->LastActivityAt = s.LastActivity;
    entry->IsArchived = s.IsArchived;
    for (const TLocalTranscript& t : s.Transcripts) AddTranscript(s, t, *entry, files.Files);
    AddPromptHistory(s);
    FManifest.Sessions.push_back(std::move(entry));
  }

  void AddMemories() {
    for (const std::string& key : MemoryKeysInOrder(FMemoryProjects)) {
      ListFolderForZip(MemoryFolder(FLoc, key), "projects/" + key + "/memory", FMemories);
      FManifest.Memories.push_back({key, FMemoryProjects.at(key)});
    }
  }

  // Every entry name as the package reader will check it.
  void CheckEntryNames() const {
    for (const TSessionFiles& session : FSessions) CheckEntryNames(session.Files);
    CheckEntryNames(FMemories);
  }

  const std::vector<TSessionFiles>& Sessions() const { return FSessions; }
  const std::vector<TPackedFile>& Memories() const { return FMemories; }
  // Entry name and bytes of each session's prompt history lines.
  const std::vector<std::pair<std::string, std::string>>& PromptHistory() const {
    return FPromptHistory;
  }

  std::string ManifestBytes() {
    FManifest.Format = TManifest::kFormat;
    FManifest.Version = TManifest::kVersion;
    FManifest.CreatedAt = CreatedAtText(UtcNow());
    FManifest.CreatedBy = kExportCreatedBy;
    FManifest.SourceOS = "windows";
    FManifest.SourceHome = FLoc.Home;
    FManifest.SourceConfigDir = FLoc.ConfigDir;
    return FManifest.Serialize();
  }

private:
  // The ids that the import turns into file names are checked as it checks them.
  static void CheckId(std::string_view file, std::string_view id) {
    if (!IsPlainName(id)) throw TError(UnexportableNameText(file, id));
  }

  // The user renames a file or folder, so the message names the component that is refused.
  static std::string_view RefusedComponent(std::string_view entry) {
    for (std::string_view rest = entry;;) {
      const std::size_t slash = rest.find('/');
      const std::string_view component = rest.substr(0, slash);
      if (!IsSafeEntryName(component)) return component;
      if (slash == std::string_view::npos) return entry;
      rest.remove_prefix(slash + 1);
    }
  }

  static void CheckEntryNames(const std::vector<TPackedFile>& files) {
    for (const TPackedFile& f : files) {
      if (!IsSafeEntryName(f.Entry))
        throw TError(UnexportableNameText(f.File, RefusedComponent(f.Entry)));
    }
  }

  void AddTranscript(const TLocalSession& s, const TLocalTranscript& t, TManifestSession& entry,
                     std::vector<TPackedFile>& files) {
    CheckId(t.FileName, t.CliSessionId);
    // A transcript that several sessions share goes into the package once.
    const std::string prefix = "projects/" + t.ProjectKey + "/" + t.CliSessionId;
    if (FWrittenTranscripts.insert(prefix).second) {
      files.push_back({t.FileName, prefix + ".jsonl", t.Size});
      if (!t.Folder.empty()) ListFolderForZip(t.Folder, prefix, files);
    }
    const std::string projectPath =
        TranscriptProjectPath(ReadTranscriptCwd(t.FileName), s.Cwd, t.ProjectKey);
    std::string memoryKey;
    if (FOptions.Memory) {
      AskMemory(t.ProjectKey, projectPath);
      memoryKey = RootMemoryKey(t.ProjectKey, projectPath);
    }
    entry.Transcripts.push_back(
        {t.CliSessionId, t.ProjectKey, projectPath, !t.Folder.empty(), std::move(memoryKey)});
    AddSessionFiles(t, entry.Transcripts.back(), files);

    // Listed for every session that names the transcript, since each session's list says
    // what the import may restore for it, but packed once, as the transcript is: a name that
    // repeats with other bytes makes a package that readers read differently.
    if (FOptions.History) {
      const std::string folder = CombinePath(FLoc.FileHistoryDir(), t.CliSessionId);
      if (FHistoryFound.contains(t.CliSessionId) || IsFolder(folder)) {
        if (FHistoryFound.insert(t.CliSessionId).second)
          ListFolderForZip(folder, "file-history/" + t.CliSessionId, files);
        entry.FileHistory.push_back(t.CliSessionId);
      }
    }
  }

  // Each project's memory folder is looked for once: a missing name costs a lookup of every
  // path component. Whether the project has memory in the package.
  bool AskMemory(const std::string& key, const std::string& projectPath) {
    if (FMemoryAsked.insert(key).second && IsFolder(MemoryFolder(FLoc, key)))
      FMemoryProjects.emplace(key, projectPath);
    return FMemoryProjects.contains(key);
  }

  std::optional<std::string> RepositoryRoot(const std::string& projectPath) {
    if (FOptions.MovedTo) {
      if (const auto now = FRoots.RootOf(FOptions.MovedTo->Map(projectPath)))
        return FOptions.MovedBack->Map(*now);
    }
    return FRoots.RootOf(projectPath);
  }

  // Claude Code keeps a repository's memory under the key of its root, which all its worktrees
  // and subfolders share: that project's key when it is not the transcript's own and has memory.
  std::string RootMemoryKey(const std::string& ownKey, const std::string& projectPath) {
    const std::optional<std::string> root = RepositoryRoot(projectPath);
    if (!root) return {};
    auto [known, isNew] = FRootKeys.try_emplace(*root);
    if (isNew) known->second = ResolveProjectKey(*root, FLoc);
    const std::string& key = known->second;
    // Windows takes both spellings of a drive letter for one folder.
    if (PathCaseKey(key) == PathCaseKey(ownKey) || !AskMemory(key, *root)) return {};
    return key;
  }

  // The plans, task lists and to-do lists that Claude Code keeps beside the transcript travel
  // whatever options are set: a resumed session reopens them. Like the file history, listed
  // for every session that names them and packed once.
  void AddSessionFiles(const TLocalTranscript& t, TManifestTranscript& entry,
                       std::vector<TPackedFile>& files) {
    auto slugs = FSlugs.find(t.FileName);
    if (slugs == FSlugs.end())
      slugs = FSlugs.emplace(t.FileName, ReadTranscriptSlugs(t.FileName)).first;
    for (const std::string& slug : slugs->second) {
      // A slug comes from the transcript's text and becomes a file name here and on import.
      CheckId(t.FileName, slug);
      const std::string plan = CombinePath(FLoc.PlansDir(), PlanFileName(slug));
      if (!FPlansPacked.contains(slug)) {
        if (!IsFile(plan)) continue;
        FPlansPacked.insert(slug);
        files.push_back({plan, PlanEntryName(slug), PathSize(plan)});
      }
      entry.Plans.push_back(slug);
    }
    const std::string tasks = CombinePath(FLoc.TasksDir(), t.CliSessionId);
    if (FTasksPacked.contains(t.CliSessionId) || IsFolder(tasks)) {
      if (FTasksPacked.insert(t.CliSessionId).second)
        ListFolderForZip(tasks, "tasks/" + t.CliSessionId, files);
      entry.HasTasks = true;
    }
    if (!FTodosListed) {
      FTodosListed = true;
      FTodos = ListFolderEntries(FLoc.TodosDir());
    }
    for (const TFolderEntry& todo : FTodos) {
      if (todo.IsFolder || !IsTodoFileOf(todo.Name, t.CliSessionId)) continue;
      if (FTodosPacked.insert(todo.Name).second)
        files.push_back(
            {CombinePath(FLoc.TodosDir(), todo.Name), TodoEntryName(todo.Name), todo.Size});
      entry.Todos.push_back(todo.Name);
    }
  }

  // The lines travel with the session, whatever options are set: they hold the prompts that
  // its transcript holds already, and Up and Ctrl+R recall them in the session's folder.
  void AddPromptHistory(const TLocalSession& s) {
    if (!FHistoryRead) {
      FHistoryRead = true;
      if (IsFile(FLoc.PromptHistoryFile())) FHistoryText = ReadFileBytes(FLoc.PromptHistoryFile());
    }
    THistorySession session{{}, s.Cwd, s.CreatedAt, s.LastActivity};
    for (const TLocalTranscript& t : s.Transcripts) session.CliSessionIds.push_back(t.CliSessionId);
    std::string lines;
    for (std::string_view line : HistoryLines(FHistoryText)) {
      if (HistoryLineBelongsTo(line, session)) lines.append(line) += '\n';
    }
    if (!lines.empty())
      FPromptHistory.emplace_back(PromptHistoryEntryName(s.SessionId), std::move(lines));
  }

  const TExportOptions FOptions;
  const TLocations& FLoc;
  bool FHistoryRead = false;
  std::string FHistoryText;  // Claude Code's history.jsonl, read on the first session
  std::vector<std::pair<std::string, std::string>> FPromptHistory;
  std::vector<TSessionFiles> FSessions;
  std::vector<TPackedFile> FMemories;
  std::set<std::string> FWrittenTranscripts;
  std::set<std::string> FHistoryFound;  // transcript ids whose file history is packed
  std::map<std::string, std::vector<std::string>> FSlugs;  // transcript file to its slugs
  std::set<std::string> FPlansPacked;                      // slugs whose plan is packed
  std::set<std::string> FTasksPacked;                      // transcript ids
  std::set<std::string> FTodosPacked;                      // file names
  bool FTodosListed = false;
  std::vector<TFolderEntry> FTodos;  // the to-do folder, listed on the first transcript
  std::map<std::string, std::string> FMemoryProjects;  // projectKey to projectPath
  std::set<std::string> FMemoryAsked;                  // project keys looked for
  TRepositoryRoots FRoots;
  std::map<std::string, std::string> FRootKeys;  // a repository root's project key
  TManifest FManifest;
};

// Every file becomes an entry, in package order, each session's progress text shown just
// before its first entry is written.
void WritePackage(const std::string& file, const std::string& shownName, TPackagePlan& plan,
                  bool replaces, const TJobProgress& progress) {
  std::vector<zip::TEntryToAdd> entries;
  std::vector<std::size_t> sessionStarts;  // the index of each session's first entry
  std::uint64_t planned = 0;
  const auto add = [&entries, &planned](const TPackedFile& f) {
    entries.push_back({f.Entry, [&f] { return std::make_unique<TFileInputStream>(f.File); }});
    planned += static_cast<std::uint64_t>(f.Size);
  };
  for (const TSessionFiles& session : plan.Sessions()) {
    sessionStarts.push_back(entries.size());
    for (const TPackedFile& f : session.Files) add(f);
  }
  for (const TPackedFile& f : plan.Memories()) add(f);

  TFileOutputStream out(file, shownName);
  {
    // The entry time of a ZIP entry is the local time at which it was written.
    zip::TZipWriter zip(out, LocalNow);
    const std::size_t count = sessionStarts.size();
    std::size_t next = 0;  // the session whose text comes next
    std::uint64_t read = 0;
    zip.AddEntries(
        entries,
        [&](std::size_t entry) {
          if (next < count && sessionStarts[next] == entry)
            progress.Step(SessionProgressText(next + 1, count, plan.Sessions()[next].Title));
          while (next < count && sessionStarts[next] <= entry) ++next;
        },
        [&](std::uint64_t blockBytes) {
          // Files may have grown since they were listed: the count never passes the plan.
          read = std::min(read + blockBytes, planned);
          progress.Advance(read, planned);
          if (progress.StopAsked()) throw TJobStopped(std::string(kExportStoppedText));
        });
    progress.Step(std::string(kWritingZipText));
    for (const auto& [name, bytes] : plan.PromptHistory()) zip.AddEntry(name, bytes);
    zip.AddEntry("manifest.json", plan.ManifestBytes());
    zip.Close();
  }
  // A package that replaces an earlier one reaches the disk before the rename, so a power cut
  // leaves the one or the other. Renamed while still open, so that no other export takes it
  // for a leftover between closing and renaming.
  out.CloseReplacing(shownName, {.ToDisk = replaces});
}

}  // namespace

void ListFolderForZip(std::string_view folder, std::string_view prefix,
                      std::vector<TPackedFile>& files) {
  std::vector<std::string> folderNames;
  const std::string base = std::string(prefix) + "/";
  for (const TFolderEntry& entry : ListFolderEntries(folder)) {
    if (entry.IsFolder) {
      folderNames.push_back(entry.Name);
    } else {
      files.push_back({JoinPath(folder, entry.Name), base + entry.Name, entry.Size});
    }
  }
  for (const auto& name : folderNames) ListFolderForZip(JoinPath(folder, name), base + name, files);
}

// The package grows under a temporary name and replaces the target only when it is complete,
// so a failed run neither destroys an earlier file of that name nor leaves a broken package
// under the name the user chose. A killed run leaves its temporary file, which the next export
// into that folder removes.
void ExportSessions(const std::vector<const TLocalSession*>& chosen, const TExportOptions& options,
                    const TLocations& loc, const std::string& zipName,
                    const TJobProgress& progress) {
  if (chosen.empty()) throw TError(std::string(kNothingToExportText));
  const bool replaces = CheckReplaceable(zipName);
  TPackagePlan plan(options, loc);
  for (const TLocalSession* s : chosen) plan.AddSession(*s);
  plan.AddMemories();
  plan.CheckEntryNames();
  RemoveLeftoverExports(ParentFolder(zipName));
  const std::string temporary = TemporaryName(zipName);
  try {
    WritePackage(temporary, zipName, plan, replaces, progress);
  } catch (...) {
    RemoveFile(temporary);
    throw;
  }
}

void RemoveLeftoverExports(std::string_view folder) {
  for (const TFolderEntry& entry : ListFolderEntries(folder)) {
    if (!entry.IsFolder && MatchesPattern(entry.Name, kUnfinishedExportPattern))
      RemoveIfUnfinishedExport(JoinPath(folder, entry.Name));
  }
}
