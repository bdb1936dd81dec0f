#pragma once
// The export writer: the chosen local sessions, with their transcripts, companion folders, file
// history and project memory, into one transfer package described by "manifest.json".
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/date_time.h"
#include "base/progress.h"
#include "base/version.h"
#include "base/zip_write.h"
#include "paths/path_mapper.h"
#include "storage/local/catalogue.h"
#include "storage/local/locations.h"

struct TExportOptions {
  bool Memory = true;   // the memory folders of the projects touched
  bool History = true;  // the file-history snapshots of the transcripts
  // Relink's export: the sessions' folder was moved already (MovedTo maps the old place to the
  // new, MovedBack the new to the old), so a repository is found at the new place, and its
  // memory under the old place's key. Both or neither; they outlive the call.
  const TPathMapper* MovedTo = nullptr;
  const TPathMapper* MovedBack = nullptr;
};

// Writes the package zipName (a full path, used as given). The sessions appear in the given
// order and must stay alive and unchanged until the call returns.
//
// Every entry name and id is first checked with the rules that the package reader and the
// import apply; one they would refuse fails the export before anything is written
// (UnexportableNameText), and so does an empty selection (kNothingToExportText), and an
// earlier file of that name that cannot be replaced (kCannotReplaceText: read-only, or open in
// a program, such as the import's open package). Then the leftovers of exports into the same
// folder that no longer run are removed (RemoveLeftoverExports). Progress, if given, then
// receives "i/N: title" before each session and "ZIP wird geschrieben …" before the manifest,
// and the source bytes read of those planned after every block. The package is written under a
// temporary name, held open unshared, and renamed over zipName while still open only once it is
// complete: a failure raises the failing operation's TError, removes the temporary file and
// leaves an earlier file of that name as it was; so does a stop request, at the next block, as
// TJobStopped (kExportStoppedText).
void ExportSessions(const std::vector<const TLocalSession*>& chosen, const TExportOptions& options,
                    const TLocations& loc, const std::string& zipName,
                    const TJobProgress& progress);

// Removes from the folder the temporary files of exports that did not end (killed, or the
// computer went off): every "*.zip.mz-tmp" that no one holds open (a running export holds its
// own open unshared until it has its final name) and that begins as a package begins
// (IsUnfinishedPackageStart). Failures are ignored.
void RemoveLeftoverExports(std::string_view folder);

// One file and the entry name it is packed under.
struct TPackedFile {
  std::string File;
  std::string Entry;
  std::int64_t Size = 0;  // as listed when planned: what progress counts on
};
// Every file below the folder with the entry name prefix + "/" + its relative path: a folder's
// files (in the file system's order) before its subfolders' contents. A folder that is empty,
// missing or unreadable gives nothing.
void ListFolderForZip(std::string_view folder, std::string_view prefix,
                      std::vector<TPackedFile>& files);

// --- Rules without file access ------------------------------------------------------------

inline constexpr std::string_view kExportCreatedBy = "Mappenzug Windows " MZ_VERSION;
inline constexpr std::string_view kWritingZipText = "ZIP wird geschrieben …";

inline constexpr std::string_view kExportStoppedText =
    "Export abgebrochen. Es wurde nichts geschrieben.";

inline constexpr std::string_view kNothingToExportText =
    "Keine Sitzung ausgewählt, es wurde nichts exportiert.";

// An earlier file of the package's name that the finished package could not replace, with its
// name and the system's text put in.
inline constexpr std::string_view kCannotReplaceText = "Datei %s kann nicht ersetzt werden: %s";

// The temporary files that RemoveLeftoverExports looks at.
inline constexpr std::string_view kUnfinishedExportPattern = "*.zip.mz-tmp";
// The bytes of such a file that IsUnfinishedPackageStart needs: a ZIP local header and
// "sessions/".
inline constexpr std::size_t kUnfinishedPackageProbeSize = 30 + 9;
// Whether a temporary file's first bytes (up to kUnfinishedPackageProbeSize) are an export's:
// none yet (its writer buffers the first MiB), or the local header of a first entry below
// "sessions/", as every package begins with a session's metadata.
bool IsUnfinishedPackageStart(std::string_view firstBytes);

// The refusal of a file or id whose name the import would refuse: names the file and the
// offending name and says what to rename.
std::string UnexportableNameText(std::string_view file, std::string_view name);

// "2025-10-09T08:53:20.042Z".
std::string CreatedAtText(const TDateTime& utc);
// The moment a text of exactly that form names, in milliseconds since 1970 UTC; none for any
// other text (another program's form, or a date that does not exist).
std::optional<std::int64_t> CreatedAtMilliseconds(std::string_view text);

// The working folder a transcript belongs to: the folder recorded in it, or the session's when
// none is recorded, or when only the session's folder leads to the transcript's project key
// (ProjectKeyFits).
std::string TranscriptProjectPath(std::string_view recordedCwd, std::string_view sessionCwd,
                                  std::string_view projectKey);

// The keys of the memory projects in package order: by UTF-16 code units.
std::vector<std::string> MemoryKeysInOrder(const std::map<std::string, std::string>& projects);
