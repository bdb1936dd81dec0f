/*
 * Makes the import tab's decisions and German texts from plain data, without touching a control.
 * Each function depends only on its arguments, so a changed overwrite switch or tick set shows up
 * once the caller asks again. The status text and WouldImport apply the same rule: a session
 * already present is imported only with overwrite on.
 */
#include "ui/import_rows.h"

#include <algorithm>

#include "base/text.h"

namespace {

// The file name without its folder, as the tab shows it.
std::string_view FileNameOnly(std::string_view path) {
  const std::size_t cut = path.find_last_of("\\/:");
  // The colon counts as a separator too, so "C:a.zip" gives "a.zip". A path ending in a separator
  // gives an empty name.
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

}  // namespace

std::string NoAccountFolderText(const TLocations& loc) {
  return "Kein Konto-Ordner in " + loc.SessionsRoot() +
         " gefunden. Claude öffnen, im Code-Tab eine Sitzung starten, dann erneut versuchen.";
}

std::string PackageDescription(const TImportPackage& package) {
  const TManifest& m = package.Manifest();
  return text::Format("%s: %d Sitzungen von %s (%s), erstellt %s",
                      {FileNameOnly(package.ZipFile()), std::to_string(m.Sessions.size()),
                       m.SourceWindows() ? "Windows" : "macOS", m.SourceHome, m.CreatedAt});
}

std::vector<std::string> FirstTicks(const std::vector<TImportPreview>& rows) {
  std::vector<std::string> ids;
  for (const auto& row : rows)
    if (!row.AlreadyPresent) ids.push_back(row.Session->SessionId);
  return ids;
}

std::int32_t AccountToSelect(const std::vector<TAccountDir>& accounts,
                             std::string_view rememberedId, const TManifest* manifest) {
  if (!rememberedId.empty()) {
    // Counts down with an unsigned index: the test comes before the decrement, so the loop ends
    // after index 0 and an empty list is skipped. Should two entries share the id, the later one
    // wins.
    for (std::size_t i = accounts.size(); i-- > 0;)
      if (accounts[i].Id() == rememberedId) return static_cast<std::int32_t>(i);
  }
  // Reached also when the remembered account is no longer in the list. Without a manifest there is
  // nothing to judge by, and -1 means no selection.
  return manifest ? PreferredAccountIndex(*manifest, accounts) : -1;
}

bool WouldImport(const TImportPreview& row, const std::set<std::string>& tickedIds,
                 bool overwrite) {
  // A ticked session that is already present counts only with overwrite on; an unticked one does
  // not count either way.
  return tickedIds.contains(row.Session->SessionId) && (!row.AlreadyPresent || overwrite);
}

std::string FolderText(const TImportPreview& row) { return FolderText(row.NewCwd, row.CwdExists); }

std::string FolderText(const std::string& folder, bool exists) {
  return exists ? folder : "⚠ " + folder + "  (Ordner fehlt)";
}

std::string StatusText(const TImportPreview& row, bool overwrite) {
  if (!row.AlreadyPresent) return "neu";
  return overwrite ? "wird überschrieben" : "vorhanden, wird übersprungen";
}

std::array<std::string, 3> ImportColumnTexts(const TImportPreview& row, bool overwrite) {
  return {row.Session->Title, FolderText(row), StatusText(row, overwrite)};
}

std::string MemoryResultText(std::int32_t files, std::int32_t kept) {
  return text::Format("Memory: %d Dateien neu, %d vorhandene belassen.",
                      {std::to_string(files), std::to_string(kept)});
}

std::string ImportResultText(const TImportResult& result, std::string_view overwriteHint) {
  constexpr std::string_view kLineBreak = "\r\n";
  std::string out = text::Format("%d Sitzungen importiert.", {std::to_string(result.Imported)});
  if (result.Skipped > 0) {
    out += kLineBreak;
    out += text::Format("%d übersprungen (bereits vorhanden).", {std::to_string(result.Skipped)});
  }
  // Kept files count as well, so 0 new and 3 kept still produce the line.
  if (result.MemoryFiles + result.MemoryKept > 0) {
    out += kLineBreak;
    out += MemoryResultText(result.MemoryFiles, result.MemoryKept);
  }
  if (!result.BackupDir.empty()) {
    out += kLineBreak;
    out += "Sicherung der alten Dateien: " + result.BackupDir;
  }
  out += kLineBreak;
  out += kLineBreak;
  // Telling the user to open Claude and look for sessions that were never written would send
  // them looking for nothing.
  if (result.Imported > 0) {
    // One imported session is enough for this hint; skipped ones were already reported above.
    out += "Claude jetzt (neu) öffnen, die Sitzungen erscheinen in der Seitenleiste.";
  } else if (result.Skipped > 0) {
    out += "Keine Sitzung importiert: Die gewählten Sitzungen sind schon vorhanden. ";
    out += overwriteHint;
  } else {
    out += "Keine Sitzung importiert.";
  }
  return out;
}
