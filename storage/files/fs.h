#pragma once
// The file-system functions through which the catalogue, the export, the package reader and the
// import reach the disk. Paths are UTF-8 text in Windows form; every path is put into its
// extended-length form before the system sees it, so the 260-character limit never applies.
// Messages name the path as the caller gave it and end in the system's own error text.
//
// The chief header of storage/files, the lowest storage library (with file_stream.h and
// tree_writer.h): it includes base/ and system/ only, no other storage library.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/stream.h"

// The patterns of the file system's messages: the path as the user gave it, then the system's
// text.
inline constexpr std::string_view kCannotCreateFile = "Datei %s kann nicht angelegt werden: %s";
inline constexpr std::string_view kCannotOpenFile = "Datei %s kann nicht geöffnet werden: %s";
inline constexpr std::string_view kCannotReadFile = "Datei %s kann nicht gelesen werden: %s";
inline constexpr std::string_view kCannotCreateFolder = "Ordner %s kann nicht angelegt werden: %s";
inline constexpr std::string_view kCannotWrite = "%s kann nicht geschrieben werden: %s";

// --- Path text (portable) ----------------------------------------------------------------------

// "\\?\" + path, or "\\?\UNC\" for a UNC path; "/" becomes "\", an extended path stays as it is.
// Nothing is normalised: callers hand in absolute, clean paths.
std::string ToLongPath(std::string_view path);
// base + "\" (unless base ends in "\") + relative with every "/" turned into "\".
std::string JoinPath(std::string_view base, std::string_view relative);
// The platform's join: an empty side gives the other, a rooted name wins, one "\" between.
// Throws TError for characters that no Windows path may hold.
std::string CombinePath(std::string_view base, std::string_view name);
// The folder part: the text before the last "\" or ":", keeping the "\" of a drive root
// (C:\a gives C:\, C:\a\b gives C:\a, C:a gives C:). "/" is not looked for.
std::string ParentFolder(std::string_view path);
// A file-name pattern with "*" wildcards, matched against the whole name, ASCII case ignored.
bool MatchesPattern(std::string_view name, std::string_view pattern);
// FormatSize with the given decimal separator in place of ".".
std::string FormatSizeWith(std::int64_t bytes, std::string_view decimalSeparator);

// --- The file system (Windows) -----------------------------------------------------------------

constexpr std::uint32_t kInvalidAttributes = 0xFFFFFFFF;
constexpr std::uint32_t kFolderAttribute = 0x10;

// Attribute bits, or kInvalidAttributes when the path does not exist or cannot be queried.
std::uint32_t PathAttributes(std::string_view path);
bool IsFile(std::string_view path);
bool IsFolder(std::string_view path);
// Creates the folder and every missing parent. A folder that exists already (or appears
// meanwhile) is no error. Throws "Ordner %s kann nicht angelegt werden: %s".
void EnsureFolder(std::string_view folder);
// Creates the folder (its parent must exist); false when it exists already, so that two runs
// never share it. Throws "Ordner %s kann nicht angelegt werden: %s".
bool CreateFolderIfNew(std::string_view folder);
// Takes the read-only attribute off a file; false when it had none or it stays.
bool ClearReadOnly(std::string_view path);
// Deletes a file, a read-only one too; a failure is ignored.
void RemoveFile(std::string_view path);
// Deletes a file, or a folder with everything below it, read-only files too (whatever the
// system removes is its own or backed up). Throws "%s kann nicht entfernt werden: %s" naming
// what could not be deleted.
void DeleteTree(std::string_view path);
// Copies one file, replacing the target, creating the target's folder first.
// Throws "%s kann nicht kopiert werden: %s" naming the source.
void CopyFileTo(std::string_view source, std::string_view target);
// A backup copy: source's bytes into a plain new file (no read-only or other attribute taken
// over, the last-write time kept) under target's temporary name, which then reaches the disk,
// then WriteAtomically's rename: a target that exists is complete and on disk, so the
// original it keeps may be replaced next. Creates target's folder first. Throws
// kCannotOpenFile or "Datei %s kann nicht gelesen werden: %s" naming source, kCannotCreateFile
// or kCannotWrite naming target.
void CopyFileAtomic(std::string_view source, std::string_view target);
// Appends the plain names of the folder's entries (hidden and system ones too, "." and ".."
// not) in the file system's order; either list may be null. A missing folder adds nothing.
void ListFolder(std::string_view folder, std::vector<std::string>* fileNames,
                std::vector<std::string>* folderNames);
// Bytes of a file, or of every file below a folder; 0 for a path that does not exist.
std::int64_t PathSize(std::string_view path);
// The whole file (bytes in a string); the file is shared so that others may go on writing it.
std::string ReadFileBytes(std::string_view path);
// Every file the system writes grows under target + ".mz-tmp": write receives that name and
// creates and fills the file; then it is renamed over target in one step, so target is never
// half-written and an earlier file of that name stays until the new one is complete. When
// write or the rename fails, the temporary file is removed and the error passes on; a failed
// rename throws "%s kann nicht geschrieben werden: %s". Messages name target, never the
// temporary file: the user knows only the name they chose.
void WriteAtomically(std::string_view target,
                     const std::function<void(const std::string& temporary)>& write);
std::string TemporaryName(std::string_view target);
// The file's JSON object, or none when it cannot be read, is no JSON or holds no object.
std::optional<json::Value> LoadJsonObject(std::string_view path);
// A byte count as the user reads it: "999 Byte", "2 KB", "1,0 MB", "1,23 GB" (decimal units,
// the user's decimal separator).
std::string FormatSize(std::int64_t bytes);

// One entry of a folder listing, with the size the file system lists for a file.
struct TFolderEntry {
  std::string Name;
  bool IsFolder = false;
  std::int64_t Size = 0;
};
struct TListOptions {
  bool MustExist = false;
};
// The entries of a folder as TFolderEntry (name, folder or not, size), where ListFolder gives
// only names; in the file system's order, "." and ".." left out. A folder that does not exist
// gives none, or with MustExist throws "Ordner %s kann nicht gelesen werden: %s".
std::vector<TFolderEntry> ListFolderEntries(std::string_view folder, TListOptions options = {});
