// ExportSessions: walks the chosen sessions once, streaming every file into the package and
// collecting the manifest on the way; the manifest is the last entry.
#include <windows.h>

#include <map>
#include <memory>
#include <set>

#include "base/error.h"
#include "base/text.h"
#include "storage/export.h"
#include "storage/file_stream.h"
#include "storage/fs.h"
#include "storage/manifest.h"
#include "storage/wide_win.h"

namespace {

// The entry time of a ZIP entry is the local time at which it was written.
zip::TLocalTime LocalNow() {
  SYSTEMTIME t;
  ::GetLocalTime(&t);
  return {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
}

TUtcTime UtcNow() {
  SYSTEMTIME t;
  ::GetSystemTime(&t);
  return {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds};
}

std::string MemoryFolder(const TLocations& loc, std::string_view projectKey) {
  return CombinePath(CombinePath(loc.ProjectsDir(), projectKey), "memory");
}

// The working state of one run: what was written, and the manifest that describes it.
class TPackageWriter {
public:
  TPackageWriter(zip::TZipWriter& zip, bool memory, bool history, const TLocations& loc)
      : zip_(zip), memory_(memory), history_(history), loc_(loc) {}

  void AddSession(const TLocalSession& s) {
    AddFileToZip(zip_, s.MetaFile, "sessions/" + s.SessionId + ".json");
    auto entry = std::make_unique<TManifestSession>();
    entry->SessionId = s.SessionId;
    entry->AccountId = s.Account.AccountId;
    entry->OrgId = s.Account.OrgId;
    entry->Title = s.Title;
    entry->Cwd = s.Cwd;
    entry->LastActivityAt = s.LastActivity;
    entry->IsArchived = s.IsArchived;
    for (const TLocalTranscript& t : s.Transcripts) AddTranscript(s, t, *entry);
    manifest_.Sessions.push_back(std::move(entry));
  }

  void AddMemories() {
    for (const std::string& key : MemoryKeysInOrder(memoryProjects_)) {
      AddFolderToZip(zip_, MemoryFolder(loc_, key), "projects/" + key + "/memory");
      manifest_.Memories.push_back({key, memoryProjects_.at(key)});
    }
  }

  std::string ManifestBytes() {
    manifest_.Format = TManifest::kFormat;
    manifest_.Version = TManifest::kVersion;
    manifest_.CreatedAt = CreatedAtText(UtcNow());
    manifest_.CreatedBy = kExportCreatedBy;
    manifest_.SourceOS = "windows";
    manifest_.SourceHome = loc_.Home;
    return manifest_.Serialize();
  }

private:
  void AddTranscript(const TLocalSession& s, const TLocalTranscript& t, TManifestSession& entry) {
    // A transcript that several sessions share goes into the package once.
    const std::string prefix = "projects/" + t.ProjectKey + "/" + t.CliSessionId;
    if (writtenTranscripts_.insert(prefix).second) {
      AddFileToZip(zip_, t.FileName, prefix + ".jsonl");
      if (!t.Folder.empty()) AddFolderToZip(zip_, t.Folder, prefix);
    }
    const std::string projectPath =
        TranscriptProjectPath(ReadTranscriptCwd(t.FileName), s.Cwd, t.ProjectKey);
    entry.Transcripts.push_back({t.CliSessionId, t.ProjectKey, projectPath, !t.Folder.empty()});

    // A project whose memory folder is missing now is asked again for its next transcript.
    if (memory_ && !memoryProjects_.contains(t.ProjectKey) &&
        IsFolder(MemoryFolder(loc_, t.ProjectKey)))
      memoryProjects_.emplace(t.ProjectKey, projectPath);

    // Written for every session that names the transcript: each session's list says what the
    // import may restore for it.
    if (history_) {
      const std::string folder = CombinePath(loc_.FileHistoryDir(), t.CliSessionId);
      if (IsFolder(folder)) {
        AddFolderToZip(zip_, folder, "file-history/" + t.CliSessionId);
        entry.FileHistory.push_back(t.CliSessionId);
      }
    }
  }

  zip::TZipWriter& zip_;
  const bool memory_;
  const bool history_;
  const TLocations& loc_;
  std::set<std::string> writtenTranscripts_;
  std::map<std::string, std::string> memoryProjects_;  // projectKey to projectPath
  TManifest manifest_;
};

void WritePackage(const std::string& file, const std::vector<const TLocalSession*>& chosen,
                  bool memory, bool history, const TLocations& loc,
                  const TProgressProc& progress) {
  TFileOutputStream out(file);
  {
    zip::TZipWriter zip(out, LocalNow);
    TPackageWriter writer(zip, memory, history, loc);
    for (std::size_t i = 0; i < chosen.size(); ++i) {
      if (progress) progress(SessionProgressText(i + 1, chosen.size(), chosen[i]->Title));
      writer.AddSession(*chosen[i]);
    }
    writer.AddMemories();
    if (progress) progress(std::string(kWritingZipText));
    zip.AddEntry("manifest.json", writer.ManifestBytes());
    zip.Close();
  }
  out.Close();
}

}  // namespace

void AddFileToZip(zip::TZipWriter& zip, std::string_view fileName, std::string_view entryName) {
  TFileInputStream source(fileName);
  zip.AddEntry(entryName, source);
}

void AddFolderToZip(zip::TZipWriter& zip, std::string_view folder, std::string_view prefix) {
  std::vector<std::string> files, folders;
  ListFolder(folder, &files, &folders);
  const std::string base = std::string(prefix) + "/";
  for (const auto& name : files) AddFileToZip(zip, JoinPath(folder, name), base + name);
  for (const auto& name : folders) AddFolderToZip(zip, JoinPath(folder, name), base + name);
}

// The package grows under a temporary name and replaces the target only when it is complete,
// so a failed run neither destroys an earlier file of that name nor leaves a broken package
// under the name the user chose.
void ExportSessions(const std::vector<const TLocalSession*>& chosen, bool memory, bool history,
                    const TLocations& loc, const std::string& zipName,
                    const TProgressProc& progress) {
  const std::string temp = zipName + ".mz-tmp";
  try {
    WritePackage(temp, chosen, memory, history, loc, progress);
  } catch (...) {
    ::DeleteFileW(ToWide(temp).c_str());
    throw;
  }
  if (!::MoveFileExW(ToWide(temp).c_str(), ToWide(zipName).c_str(), MOVEFILE_REPLACE_EXISTING)) {
    const DWORD code = ::GetLastError();
    ::DeleteFileW(ToWide(temp).c_str());
    throw TError(text::Format("%s kann nicht geschrieben werden: %s", {zipName, OsErrorText(code)}));
  }
}
