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
  AppendLine(RunRecordHeaderLine(header));
}

TRunRecordFile::~TRunRecordFile() = default;

void TRunRecordFile::Append(const TRunStep& step) { AppendLine(RunStepLine(step)); }

// On the disk before the change it names begins: a kill or a power cut after the change must
// find it recorded.
void TRunRecordFile::AppendLine(const std::string& line) {
  WriteWhole(FHeld->File.Get(), line.data(), line.size(), FName);
  if (!::FlushFileBuffers(FHeld->File.Get())) ThrowOsError(kCannotWrite, FName, ::GetLastError());
}

std::optional<TRunRecord> ReadRunRecord(std::string_view folder) {
  const std::string path = JoinPath(folder, kRunRecordName);
  if (!IsFile(path)) return std::nullopt;
  return ParseRunRecord(ReadFileBytes(path));
}
