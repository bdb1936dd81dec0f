// The backup folders of the configuration folder, as the listing and the deletion see them.
#include <algorithm>

#include "base/error.h"
#include "base/text.h"
#include "storage/files/fs.h"
#include "storage/files/run_record.h"
#include "storage/restore/restore.h"

namespace {

// Fills one row of the listing from the run record, or from the files themselves where there is
// none. The three cases match RestoreBackup, which also refuses an unreadable record and falls
// back to the copies only when the record file is absent.
TBackupInfo InfoOf(const std::string& folder, const std::string& name) {
  TBackupInfo info{.Name = name, .Path = folder, .Size = PathSize(folder)};
  const bool hasRecord = IsFile(JoinPath(folder, kRunRecordName));
  const auto record = hasRecord ? ReadRunRecord(folder) : std::nullopt;
  if (record) {
    info.Kind = record->Header.Kind;
    info.CreatedAt = record->Header.StartedAt;
    info.Source = record->Header.Source;
    info.Sessions = record->Header.Sessions;
    const TRunCounts counts = CountChanges(*record);
    info.Replaced = counts.Replaced;
    info.Created = counts.Created;
    info.Restorable = true;
  } else if (hasRecord) {
    // Restorable stays false and the counts stay 0, even if the folder holds copies.
    info.Note = kUnreadableRecordNote;
  } else {
    std::vector<std::string> files;
    std::vector<std::string> pending{folder};
    while (!pending.empty()) {
      const std::string next = std::move(pending.back());
      pending.pop_back();
      std::vector<std::string> names, folders;
      ListFolder(next, &names, &folders);
      // Without a record each file found counts as a replaced one, at any depth: two files here
      // and one in a subfolder give 3, while nested empty folders give 0 and so are not
      // restorable.
      info.Replaced += static_cast<std::int32_t>(names.size());
      for (const auto& f : folders) pending.push_back(JoinPath(next, f));
    }
    info.Restorable = info.Replaced > 0;
    info.Note = info.Restorable ? kOldBackupNote : kEmptyBackupNote;
  }
  return info;
}

std::vector<std::string> BackupNames(const TLocations& loc) {
  std::vector<std::string> names;
  std::vector<std::string> folders;
  ListFolder(loc.BackupsDir(), nullptr, &folders);
  // Filtering has to come before the sort, whose comparison expects well-formed names.
  for (auto& name : folders)
    if (IsBackupFolderName(name)) names.push_back(std::move(name));
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return IsNewerBackup(a, b); });
  return names;
}

}  // namespace

std::vector<TBackupInfo> ListBackups(const TLocations& loc) {
  std::vector<TBackupInfo> list;
  for (const auto& name : BackupNames(loc))
    list.push_back(InfoOf(JoinPath(loc.BackupsDir(), name), name));
  return list;
}

// Takes the front of the sorted names, so no record is read and no folder size is measured.
std::string NewestBackupName(const TLocations& loc) {
  const auto names = BackupNames(loc);
  if (names.empty()) throw TError(std::string(kNoBackupsText));
  return names.front();
}

void DeleteBackup(const TLocations& loc, std::string_view name) {
  const std::string folder = JoinPath(loc.BackupsDir(), name);
  // The name check keeps the deletion to a single backup folder: an empty name, ".." or one with a
  // further path behind it does not fit the pattern and throws before DeleteTree runs.
  if (!IsBackupFolderName(name) || !IsFolder(folder))
    throw TError(text::Format(kNoSuchBackupText, {std::string(name)}));
  DeleteTree(folder);
}
