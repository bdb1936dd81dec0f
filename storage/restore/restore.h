#pragma once
// Taking a run back: the backup folders of this computer's configuration folder, listed from
// their records, and the restore of one of them. A restore puts back every file the run
// replaced or removed, removes every file it created, takes out the lines it merged into the
// prompt history and removes the folders it made once they are empty; a file changed since the
// run is left alone and named. It is a run of its own, with a backup folder and a record, so it
// can be taken back too.
//
// storage/restore is the top storage library: it may include every other one.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "storage/local/locations.h"

// With the name put in.
inline constexpr std::string_view kNoSuchBackupText =
    "Es gibt keinen Sicherungsordner %s von Mappenzug.";
inline constexpr std::string_view kNoBackupsText = "Es gibt noch keinen Sicherungsordner.";
// Notes of the listing and the result.
inline constexpr std::string_view kOldBackupNote =
    "Ältere Sicherung ohne Protokoll: Nur die gesicherten Dateien kommen zurück; was der Lauf "
    "neu angelegt hat, bleibt.";
inline constexpr std::string_view kUnreadableRecordNote = "Das Protokoll ist nicht lesbar.";
inline constexpr std::string_view kEmptyBackupNote = "Der Sicherungsordner ist leer.";
// Why a file stays as it is.
inline constexpr std::string_view kChangedSinceText = "seit dem Lauf geändert";
inline constexpr std::string_view kMadeSinceText = "seit dem Lauf neu angelegt";

// The listing's columns, and a kind as it reads there ("Import", "Umhängen", ...; "–" without
// a record).
inline constexpr std::string_view kBackupColumns[] = {
    "Sicherung", "Zeit", "Art",   "Herkunft",          "Sitzungen",
    "Ersetzt",   "Neu",  "Größe", "Wiederherstellbar", "Hinweis"};
std::string_view BackupKindText(std::string_view kind);
// The result of a restore and of its dry run, counts in German.
std::string RestoreSummaryText(std::size_t restored, std::size_t removed, std::size_t kept,
                               bool dryRun);
inline constexpr std::string_view kRestoredLabel = "Zurückgelegt";
inline constexpr std::string_view kRemovedLabel = "Entfernt";
inline constexpr std::string_view kKeptLabel = "Behalten";
// With the folder put in.
inline constexpr std::string_view kRestoreBackupText =
    "Was die Wiederherstellung ersetzt oder entfernt hat, liegt in %s.";
inline constexpr std::string_view kBackupDeletedText = "Sicherungsordner %s gelöscht.";

struct TBackupInfo {
  std::string Name = {};
  std::string Path = {};
  std::string Kind = {};       // "import", "relink", "restore"; empty without a record
  std::int64_t CreatedAt = 0;  // milliseconds since 1970 UTC; 0 without a record
  std::string Source = {};
  std::vector<std::string> Sessions = {};
  std::int32_t Replaced = 0;  // files replaced or removed, with their copies here
  std::int32_t Created = 0;   // files the run created
  std::int64_t Size = 0;      // bytes of the folder
  bool Restorable = false;
  std::string Note = {};  // why not, or what a restore leaves; empty when nothing needs saying
};

// Whether name is one that the runs give their backup folders: "mappenzug-yyyymmdd-hhnnss",
// perhaps with "-2", "-3", ...
bool IsBackupFolderName(std::string_view name);
// For two such names, whether a belongs to the later run ("-10" after "-9").
bool IsNewerBackup(std::string_view a, std::string_view b);
// The backup folders below loc's backups folder, newest first.
std::vector<TBackupInfo> ListBackups(const TLocations& loc);
// The newest backup folder's name. Throws kNoBackupsText.
std::string NewestBackupName(const TLocations& loc);
// Removes the backup folder name whole. Throws kNoSuchBackupText for a name that is not one of
// ours below the backups folder, or the file-system message.
void DeleteBackup(const TLocations& loc, std::string_view name);

struct TRestoreKept {
  std::string Path = {};
  std::string Reason = {};  // kChangedSinceText, kMadeSinceText
};

struct TRestoreResult {
  std::string Backup = {};                 // the folder taken back
  std::vector<std::string> Restored = {};  // files put back (or with the run's lines taken out)
  std::vector<std::string> Removed = {};   // files the run created, removed
  std::vector<TRestoreKept> Kept = {};
  std::string BackupDir = {};  // the restore's own backup folder; empty on a dry run or when
                               // nothing changed
  bool HasRecord = true;       // false: an older folder, whose run's new files stay
};

// Takes back the run of the backup folder name; with dryRun only says what it would do. Holds
// the run lock (TRunLock) while it writes. Throws kNoSuchBackupText, the lock's message or the
// file-system messages; what was done by then stays recorded in its own backup folder.
TRestoreResult RestoreBackup(const TLocations& loc, std::string_view name, bool dryRun);
