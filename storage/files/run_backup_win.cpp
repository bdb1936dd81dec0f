/*
 * Makes the backup folder and its record on first demand, then appends each step through that
 * record.
 */
#include "storage/files/run_backup.h"

#include "storage/files/fs.h"

TRunBackup::TRunBackup(std::string ABackupsDir, std::string AName, TRunRecordHeader AHeader)
    : FBackupsDir(std::move(ABackupsDir)), FName(std::move(AName)), FHeader(std::move(AHeader)) {}

TRunBackup::~TRunBackup() = default;

const std::string& TRunBackup::Folder() {
  if (FRecord) return FFolder;
  if (FFolder.empty()) {
    EnsureFolder(FBackupsDir);
    std::string folder = JoinPath(FBackupsDir, FName);
    for (int n = 2; !CreateFolderIfNew(folder); ++n)
      folder = JoinPath(FBackupsDir, FName + "-" + std::to_string(n));
    // Kept before the record is opened: if that throws, the next call tries again in this folder
    // rather than taking another number.
    FFolder = std::move(folder);
  }
  FRecord = std::make_unique<TRunRecordFile>(JoinPath(FFolder, kRunRecordName), FHeader);
  return FFolder;
}

void TRunBackup::Record(const TRunStep& step) {
  Folder();
  FRecord->Append(step);
}
