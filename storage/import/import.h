#pragma once
// The import: writes chosen sessions of an opened package into this computer's Claude folders,
// rewriting the source computer's paths, backing up every item it replaces into one folder per
// run, and merging project memory without replacing anything.
//
// The chief header of storage/import (with import_preview.h and entry_feed.h): it includes
// base/, paths/, system/ and the storage libraries files, local, package and check, never
// relink.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/date_time.h"
#include "base/error.h"
#include "base/progress.h"
#include "paths/path_mapper.h"
#include "storage/local/locations.h"
#include "storage/package/package_reader.h"

struct TImportResult {
  std::int32_t Chosen = 0;  // the sessions the run was asked for
  std::int32_t Imported = 0;
  std::int32_t Skipped = 0;      // present already, overwriting off
  std::int32_t MemoryFiles = 0;  // newly written
  std::int32_t MemoryKept = 0;   // a file of that name existed and stayed
  std::int32_t PromptLines = 0;  // lines added to Claude Code's prompt history
  // Files written of what Claude Code keeps beside the sessions.
  std::int32_t PlanFiles = 0;
  std::int32_t TaskFiles = 0;
  std::int32_t TodoFiles = 0;
  std::string BackupDir;  // empty when nothing had to be backed up (the record's folder may be)
  // Asked to stop (TJobProgress::Stop), the run ended before the next session: the ones
  // counted are complete, the rest untouched.
  bool Stopped = false;
};

// A run that failed once it had begun to write: the cause's message, and what the run had
// done by then (the sessions complete, the backup folder if it had made one). What it wrote
// stays (see ImportSessions), so the user must learn of it.
class TImportFailed : public TError {
public:
  TImportFailed(const std::string& AMessage, TImportResult ADone)
      : TError(AMessage), Done(std::move(ADone)) {}
  TImportResult Done;
};

// Where each transcript (by id) lies now on this computer: the project keys of its copies.
using TTranscriptCopies = std::map<std::string, std::vector<std::string>>;

struct TImportOptions {
  bool Overwrite = false;  // replace sessions whose metadata file exists
  bool Memory = true;      // merge the project memory
  bool History = true;     // write the file-history snapshots
};

// What a relink's import adds, whose package holds this computer's own sessions, to move them
// (ImportMovedSessions).
struct TRelinkImport {
  // Once a session's transcripts are in place under their new project keys, every copy listed
  // here under another key is backed up and removed (companion folder, release marker, then
  // the transcript), just before the session's metadata file.
  const TTranscriptCopies& MovedCopies;
  // Per session id, the account folder that the session is written into instead of the one
  // the import names: every session back into its own.
  const std::map<std::string, TAccountDir>& Accounts;
  // What the run's record names as its source: the old and the new folder.
  std::string Source;
};

// Imports the manifest's sessions whose ids are in ids (exact comparison), in manifest order.
// Every file goes through a temporary file and a rename, and a session's metadata file is the
// last one written for it: a run that ends early (failure or kill) leaves every file either as
// it was or complete, and a session whose metadata is not in place counts as absent, so running
// the same import again completes it.
//
// Before anything is written every name that the run would turn into a local path (session,
// transcript and file-history ids, plan slugs, to-do file names; entry names below their
// prefixes) is checked to be a plain
// name; one that could leave the target folders refuses the whole run. The package's project
// keys are not among them: they only name entries, and the local project folder follows from
// the mapped project path.
//
// Each run backs up into a folder of its own, named by its start time (with "-2", "-3", ...
// when an earlier run of the same second has one), made just before the run's first change
// with the run's record (run_record.h), which names every change before it is made.
// Raises TError: before anything is written (a refused name), or TImportFailed once the run
// has begun. Callers hold the run lock of loc's configuration folder (TRunLock, taken over the
// whole of their run, which for relink is more than this import). The run first removes what
// relinks no longer running left behind (RemoveLeftoverRelinkPackages).
TImportResult ImportSessions(TImportPackage& pkg, const std::vector<std::string>& ids,
                             const TPathMapper& mapper, const TAccountDir& account,
                             const TImportOptions& options, const TLocations& loc,
                             const TJobProgress& progress);

// The import of a relink, whose package holds this computer's own sessions, to move them: as
// ImportSessions, with relink's moved copies removed and its accounts, and the memory merged
// before the first session, as a later relink takes up only the sessions whose metadata still
// names the old folder, so nothing of a session may be left for after its metadata is written.
// It leaves the leftovers of dead relinks alone: the relink removed them before its export.
TImportResult ImportMovedSessions(TImportPackage& pkg, const std::vector<std::string>& ids,
                                  const TPathMapper& mapper, const TAccountDir& account,
                                  const TImportOptions& options, const TRelinkImport& relink,
                                  const TLocations& loc, const TJobProgress& progress);

// --- Rules without file access --------------------------------------------------------------

// ".json" or ".jsonl", ASCII case ignored.
bool IsJsonFile(std::string_view fileName);

// "mappenzug-yyyymmdd-hhnnss" for a local time.
std::string BackupFolderName(const TDateTime& localTime);

// "deleted_" + the session id without a leading "local_".
std::string DeletionMarkerName(std::string_view sessionId);
