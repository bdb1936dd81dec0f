#pragma once
// What the import tab shows: the texts of a preview row, the result of a run and its fixed
// messages. The window and the command line show the same texts from here.
#include <array>
#include <string>
#include <string_view>

#include "storage/uAblage.h"

inline constexpr std::array<std::string_view, 3> kImportColumns = {
    "Titel", "Ordner auf diesem PC", "Status"};

inline constexpr std::string_view kNoAccountText =
    "Kein Konto-Ordner gefunden. Claude \xC3\xB6" "ffnen, im Code-Tab eine Sitzung starten, dann "
    "erneut versuchen.";

// NewCwd, or for a folder that does not exist here "⚠ " + NewCwd + "  (Ordner fehlt)".
std::string FolderText(const TImportPreview& row);

// "neu", "wird überschrieben" or "vorhanden, wird übersprungen".
std::string StatusText(const TImportPreview& row, bool overwrite);

// The counts, the memory line and the backup folder where there is something to say, then the
// closing advice; lines separated by CR LF.
std::string ImportResultText(const TImportResult& result);
