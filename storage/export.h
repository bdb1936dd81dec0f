#pragma once
// The export writer: the chosen local sessions, with their transcripts, companion folders, file
// history and project memory, into one transfer package described by "manifest.json".
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/zip_write.h"
#include "storage/catalogue.h"
#include "storage/locations.h"
#include "storage/progress.h"

// Writes the package zipName (a full path, used as given). The sessions appear in the given
// order and must stay alive and unchanged until the call returns. Progress, if given, receives
// "i/N: title" before each session and "ZIP wird geschrieben …" before the manifest. The package
// is written under zipName + ".mz-tmp" and renamed over zipName only once it is complete: a
// failure raises the failing operation's TError, removes the temporary file and leaves an
// earlier file of that name as it was.
void ExportSessions(const std::vector<const TLocalSession*>& chosen, bool memory, bool history,
                    const TLocations& loc, const std::string& zipName,
                    const TProgressProc& progress);

// Adds the file's whole content, streamed, as one entry. The file is opened in its extended
// form and shared for reading and writing, since Claude may hold it open.
void AddFileToZip(zip::TZipWriter& zip, std::string_view fileName, std::string_view entryName);
// Adds every file below the folder as prefix + "/" + its relative path: a folder's files (in
// the file system's order) before its subfolders' contents. A folder that is empty, missing or
// unreadable adds nothing.
void AddFolderToZip(zip::TZipWriter& zip, std::string_view folder, std::string_view prefix);

// --- Rules without file access ------------------------------------------------------------

inline constexpr std::string_view kExportCreatedBy = "Mappenzug Windows 1.0";
inline constexpr std::string_view kWritingZipText = "ZIP wird geschrieben \xE2\x80\xA6";

// "i/N: title".
std::string SessionProgressText(std::size_t position, std::size_t count, std::string_view title);

// A moment in UTC, as the system clock gives it.
struct TUtcTime {
  int Year = 1970;
  int Month = 1;
  int Day = 1;
  int Hour = 0;
  int Minute = 0;
  int Second = 0;
  int Millisecond = 0;
};
// "2025-10-09T08:53:20.042Z".
std::string CreatedAtText(const TUtcTime& time);

// The working folder a transcript belongs to: the folder recorded in it, or the session's when
// none is recorded, or when only the session's folder leads to the transcript's project key.
std::string TranscriptProjectPath(std::string_view recordedCwd, std::string_view sessionCwd,
                                  std::string_view projectKey);

// The keys of the memory projects in package order: by UTF-16 code units.
std::vector<std::string> MemoryKeysInOrder(const std::map<std::string, std::string>& projects);
