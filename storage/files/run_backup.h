#pragma once
// The backup folder of one run and the record in it (run_record.h), both made just before the
// run's first change, so that a run that changes nothing leaves no folder and every change is
// named in one. Two runs never share a folder: one that exists belongs to an earlier run of the
// same second, and a copy there of something that run wrote is not this run's original.
#include <memory>
#include <optional>
#include <string>

#include "storage/files/run_record.h"

class TRunBackup {
public:
  // name is the folder's name from the run's start time; "-2", "-3", ... are added when an
  // earlier run has it.
  TRunBackup(std::string ABackupsDir, std::string AName, TRunRecordHeader AHeader);
  ~TRunBackup();
  TRunBackup(const TRunBackup&) = delete;
  TRunBackup& operator=(const TRunBackup&) = delete;

  // Filled in by the run before its first change.
  TRunRecordHeader& Header() { return FHeader; }
  // The folder's full path; made with its record on the first call. Throws the file-system
  // messages of EnsureFolder and TRunRecordFile.
  const std::string& Folder();
  // Empty until Folder made it.
  const std::string& FolderIfMade() const { return FFolder; }
  // Appends step to the record (on the disk before this returns), making the folder first.
  void Record(const TRunStep& step);

private:
  std::string FBackupsDir;
  std::string FName;
  TRunRecordHeader FHeader;
  std::string FFolder;
  std::unique_ptr<TRunRecordFile> FRecord;
};
