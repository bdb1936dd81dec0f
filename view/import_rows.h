#pragma once
// What the import tab shows and decides before an import: the texts of a preview row, the
// first ticks, the account to select, the package's description, the result of a run and its
// fixed messages. The window and the command line take all of these from here.
#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "storage/import/import.h"
#include "storage/import/import_preview.h"
#include "storage/local/locations.h"
#include "storage/package/manifest.h"
#include "storage/package/package_reader.h"

inline constexpr std::array<std::string_view, 3> kImportColumns = {"Titel", "Ordner auf diesem PC",
                                                                   "Status"};

inline constexpr std::string_view kNoAccountText =
    "Kein Konto-Ordner gefunden. Claude öffnen, im Code-Tab eine Sitzung starten, dann erneut "
    "versuchen.";

// "Kein Konto-Ordner in <sessions roots> gefunden. Claude öffnen, ...": the status line of a
// package opened on a computer without account folders.
std::string NoAccountFolderText(const TLocations& loc);

// "%s: %d Sitzungen von %s (%s), erstellt %s": file name without folder, session count (the
// singular for one), "Windows" or "macOS", source home and the creation time as shown
// (CreatedAtShown).
std::string PackageDescription(const TImportPackage& package, std::string_view createdShown);

// The sessions ticked when a package is opened, in manifest order: those an import with the
// overwrite option as it stands writes (ImportWritesSession), the ones not yet present or,
// overwriting, every one. The command line without --id takes the same.
std::vector<std::string> FirstTicks(const std::vector<TImportPreview>& rows, bool overwrite);

// Whether the import writes the row's session: ticked, and new or overwriting.
bool WouldImport(const TImportPreview& row, const std::set<std::string>& tickedIds, bool overwrite);

// NewCwd, or for a folder that does not exist here "⚠ " + NewCwd + "  (Ordner fehlt)".
std::string FolderText(const TImportPreview& row);
// The same for any folder on this computer and whether it exists.
std::string FolderText(const std::string& folder, bool exists);

// The row's status as the list shows it: new, to be overwritten, or present and skipped; a row
// that is not ticked says that it is not imported instead of what the import would do with it.
//
//                  ticked                          not ticked
//   new            "neu"                           "neu, wird nicht importiert"
//   present        "vorhanden, wird übersprungen"  the same
//   with overwrite "wird überschrieben"            "vorhanden, wird nicht importiert"
std::string StatusText(const TImportPreview& row, bool ticked, bool overwrite);

// The texts of a preview row under kImportColumns.
std::array<std::string, 3> ImportColumnTexts(const TImportPreview& row, bool ticked,
                                             bool overwrite);

// The line that names a run's backup folder, import and relink alike; the folder follows.
inline constexpr std::string_view kBackupLinePrefix = "Sicherung der ersetzten Dateien: ";

// How present sessions are replaced: the window's option; the command line names its own.
inline constexpr std::string_view kOverwriteWay = "„Vorhandene überschreiben“";

// "Memory: %d Dateien neu, %d vorhandene belassen." (the singular for one file): memory files
// written, and those whose name the target's memory folder had already, which stay.
std::string MemoryResultText(std::int32_t files, std::int32_t kept);

// The package check's report: one line per problem, then the verdict ("Die Export-Datei ist
// vollständig: %s geprüft." or "… nicht in Ordnung: %s gefunden.").
std::string VerifyResultText(const TImportPackage::TVerifyResult& checked);

// When sessions were imported: their count, the skipped ones, the memory line and the backup
// folder where there is something to say, then the advice to open Claude. When none was: the
// plain statement that nothing was imported and why (present ones are replaced by
// overwriteWay), then the memory and backup lines. A run stopped by "Abbrechen" begins with how
// many of how many sessions it imported and says after those lines that running it again
// completes it (kImportIncompleteText). Singular for one; lines separated by CR LF.
std::string ImportResultText(const TImportResult& result,
                             std::string_view overwriteWay = kOverwriteWay);

// The line of a stopped run's result that says how to finish it: what the run wrote is
// complete, and the same import again writes the rest.
inline constexpr std::string_view kImportIncompleteText =
    "Der Import ist nicht abgeschlossen. Derselbe Import noch einmal schließt ihn ab.";

// A run that failed after it began to write (TImportFailed): the cause, then how many sessions
// it had imported ("Vor dem Fehler wurde 1 Sitzung importiert.") and its backup folder when it
// made one; lines separated by CR LF. The window shows it after kImportFailedPrefix, the
// command line alone.
std::string ImportFailureText(std::string_view cause, const TImportResult& done);
