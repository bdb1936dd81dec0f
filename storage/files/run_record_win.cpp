#include <windows.h>

#include "storage/files/fs.h"
#include "storage/files/run_record.h"
#include "storage/files/write_whole_win.h"
#include "system/handle_win.h"
#include "system/os_error.h"
#include "system/wide_win.h"

struct TRunRecordFile::THeld {
  TFileHandle File;
};

TRunRecordFile::TRunRecordFile(std::string AName, const TRunRecordHeader& header)
    : FName(std::move(AName)), FHeld(std::make_unique<THeld>()) {
  FHeld->File.Reset(::CreateFileW(ToWide(ToLongPath(FName)).c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                  nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!FHeld->File) ThrowOsError(kCannotCreateFile, FName, ::GetLastError());
  AppendLine(RunRecordHeaderLine(header), true);
}

TRunRecordFile::~TRunRecordFile() = default;

// Written before the change it names begins, so a killed run finds every change recorded (the
// system keeps what was written when a process dies). A step that replaces or removes something
// also reaches the disk first, so that after a power cut the way back to the original is
// recorded: that costs one flush per replaced file, which the replacement flushes anyway. A
// file that was not there before is not worth a flush each: after a power cut, at worst a
// restore leaves such a file where nothing was, and no original is lost.
void TRunRecordFile::Append(const TRunStep& step) {
  const bool createsOnly = step.Kind == TRunStepKind::Create || step.Kind == TRunStepKind::Folder;
  AppendLine(RunStepLine(step), !createsOnly);
}

void TRunRecordFile::AppendLine(const std::string& line, bool toDisk) {
  WriteWhole(FHeld->File.Get(), line.data(), line.size(), FName);
  if (toDisk && !::FlushFileBuffers(FHeld->File.Get()))
    ThrowOsError(kCannotWrite, FName, ::GetLastError());
}

std::optional<TRunRecord> ReadRunRecord(std::string_view folder) {
  const std::string path = JoinPath(folder, kRunRecordName);
  if (!IsFile(path)) return std::nullopt;
  return ParseRunRecord(ReadFileBytes(path));
}
