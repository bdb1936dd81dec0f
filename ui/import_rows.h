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

#include "storage/uAblage.h"

inline constexpr std::array<std::string_view, 3> kImportColumns = {
    "Titel", "Ordner auf diesem PC", "Status"};

inline constexpr std::string_view kNoAccountText =
    "Kein Konto-Ordner gefunden. Claude öffnen, im Code-Tab eine Sitzung starten, dann erneut "
    "versuchen.";

// "Kein Konto-Ordner in <sessions root> gefunden. Claude öffnen, ...": the status line of a
// package opened on a computer without account folders.
std::string NoAccountFolderText(const TLocations& loc);

// "%s: %d Sitzungen von %s (%s), erstellt %s": file name without folder, session count,
// "Windows" or "macOS", source home and the creation time as stored.
std::string PackageDescription(const TImportPackage& package);

// The sessions ticked when a package is opened: those not yet present, in manifest order.
std::vector<std::string> FirstTicks(const std::vector<TImportPreview>& rows);

// The account to select: the last one whose Id is rememberedId; else, with a package open, the
// one PreferredAccountIndex proposes for it; -1 for none.
std::int32_t AccountToSelect(const std::vector<TAccountDir>& accounts,
                             std::string_view rememberedId, const TManifest* manifest);

// Whether the import writes the row's session: ticked, and new or overwriting.
bool WouldImport(const TImportPreview& row, const std::set<std::string>& tickedIds,
                 bool overwrite);

// NewCwd, or for a folder that does not exist here "⚠ " + NewCwd + "  (Ordner fehlt)".
std::string FolderText(const TImportPreview& row);
// The same for any folder on this computer and whether it exists.
std::string FolderText(const std::string& folder, bool exists);

// "neu", "wird überschrieben" or "vorhanden, wird übersprungen".
std::string StatusText(const TImportPreview& row, bool overwrite);

// The texts of a preview row under kImportColumns.
std::array<std::string, 3> ImportColumnTexts(const TImportPreview& row, bool overwrite);

// How the window tells the user to replace present sessions; the command line names its option.
inline constexpr std::string_view kOverwriteHint =
    "Mit „Vorhandene überschreiben“ werden sie ersetzt.";

// "Memory: %d Dateien neu, %d vorhandene belassen.": memory files written, and those whose
// name the target's memory folder had already, which stay.
std::string MemoryResultText(std::int32_t files, std::int32_t kept);

// The counts, the memory line and the backup folder where there is something to say, then the
// closing advice to open Claude; when no session was imported, instead the plain statement
// that nothing was imported and why, with overwriteHint. Lines separated by CR LF.
std::string ImportResultText(const TImportResult& result,
                             std::string_view overwriteHint = kOverwriteHint);
