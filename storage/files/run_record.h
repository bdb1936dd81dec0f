#pragma once
// The record of one run that writes into Claude's folders (import, relink, restore), kept in the
// run's backup folder as kRunRecordName: a header line, then one line per change, each written
// before the change it names (and flushed to the disk first when the change replaces or removes
// something). A run killed at any moment thus leaves every change it made named by a complete
// line; a torn last line is the one change that had not begun.
//
// Every line is one compact JSON object. Paths are the full paths the run wrote; a backup is
// named relative to the backup folder. A written file's size and CRC-32 (zlib's) are known
// before the change, since a file reaches its name only once it is complete: a restore tells by
// them whether the file is still the run's or has been changed since.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// At the backup folder's root, beside copies named like the paths below Claude's folders.
inline constexpr std::string_view kRunRecordName = "mappenzug-protokoll.jsonl";
inline constexpr int kRunRecordVersion = 1;

struct TRunRecordHeader {
  int Version = kRunRecordVersion;
  std::string Kind = {};       // "import", "relink", "restore"
  std::int64_t StartedAt = 0;  // milliseconds since 1970 UTC
  std::string Source = {};     // the package file, the relink's folders, the backup restored
  std::vector<std::string> Sessions = {};  // the session ids the run writes
  std::string ConfigDir = {};  // the configuration folder and the desktop data folder, whose
  std::string AppDir = {};     // contents the backup mirrors
};

enum class TRunStepKind {
  Folder,        // a folder is created
  Create,        // a file that was not there is written (Size, Crc)
  Replace,       // a file is replaced (Backup, Size, Crc)
  Remove,        // a file or a folder tree is removed (Backup)
  RemoveFolder,  // an empty folder is removed
};

struct TRunStep {
  TRunStepKind Kind = TRunStepKind::Create;
  std::string Path = {};
  std::string Backup = {};  // relative to the backup folder
  std::int64_t Size = 0;
  std::uint32_t Crc = 0;
  // Lines the run added to a shared file (the prompt history): taken out alone when the file
  // has changed since.
  std::vector<std::string> Lines = {};
};

struct TRunRecord {
  TRunRecordHeader Header;
  std::vector<TRunStep> Steps;
};

// One line each, ending in "\n".
std::string RunRecordHeaderLine(const TRunRecordHeader& header);
std::string RunStepLine(const TRunStep& step);
// Steps up to the first line that is torn (no "\n" after it) or unreadable. A text without one
// complete line is the record of a run killed before its first change: no header, no steps.
// None when the first line is no header of a known version.
std::optional<TRunRecord> ParseRunRecord(std::string_view text);

// Files the run replaced or removed (each backed up), and files it created, each counted once
// by its first step.
struct TRunCounts {
  std::int32_t Replaced = 0;
  std::int32_t Created = 0;
};
TRunCounts CountChanges(const TRunRecord& record);

// zlib's CRC-32 of bytes, continued from crc (0 to start).
std::uint32_t Crc32Of(std::string_view bytes, std::uint32_t crc = 0);

// --- The record file (Windows) ------------------------------------------------------------------

// A new record file, each line appended before Append returns; the header and every step that
// replaces or removes something also flushed to the disk.
class TRunRecordFile {
public:
  // Creates path (which must not exist) and writes header. Throws kCannotCreateFile or
  // kCannotWrite naming path.
  TRunRecordFile(std::string AName, const TRunRecordHeader& header);
  ~TRunRecordFile();
  TRunRecordFile(const TRunRecordFile&) = delete;
  TRunRecordFile& operator=(const TRunRecordFile&) = delete;
  void Append(const TRunStep& step);

private:
  void AppendLine(const std::string& line, bool toDisk);
  struct THeld;
  std::string FName;
  std::unique_ptr<THeld> FHeld;
};

// The record of the backup folder folder, or none when it holds none that can be read.
std::optional<TRunRecord> ReadRunRecord(std::string_view folder);
