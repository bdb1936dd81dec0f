/*
 * Turns preview rows and import results into the German texts of the import tab and decides the
 * first ticks. FirstTicks and WouldImport both leave the question of writing to
 * ImportWritesSession, so they follow one rule. The result texts are put together line by line
 * from the fields of TImportResult, with CR LF between lines; nothing is kept between calls.
 */
#include "view/import_rows.h"

#include <algorithm>

#include "base/text.h"
#include "storage/import/import.h"
#include "storage/import/import_preview.h"
#include "storage/local/locations.h"
#include "storage/package/manifest.h"
#include "storage/package/package_reader.h"

namespace {

// The file name without its folder, as the tab shows it.
std::string_view FileNameOnly(std::string_view path) {
  // The colon covers a path with only a drive: C:a.zip gives a.zip. A path without any separator
  // is returned whole.
  const std::size_t cut = path.find_last_of("\\/:");
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

}  // namespace

std::string NoAccountFolderText(const TLocations& loc) {
  return "Kein Konto-Ordner in " + loc.SessionsRootsText() +
         " gefunden. Claude öffnen, im Code-Tab eine Sitzung starten, dann erneut versuchen.";
}

std::string PackageDescription(const TImportPackage& package, std::string_view createdShown) {
  const TManifest& m = package.Manifest();
  return text::Format("%s: %s von %s (%s), erstellt %s",
                      {FileNameOnly(package.ZipFile()), text::Sessions(m.Sessions.size()),
                       m.SourceWindows() ? "Windows" : "macOS", m.SourceHome, createdShown});
}

std::vector<std::string> FirstTicks(const std::vector<TImportPreview>& rows, bool overwrite) {
  std::vector<std::string> ids;
  for (const auto& row : rows)
    if (ImportWritesSession(row.AlreadyPresent, overwrite)) ids.push_back(row.Session->SessionId);
  return ids;
}

bool WouldImport(const TImportPreview& row, const std::set<std::string>& tickedIds,
                 bool overwrite) {
  return tickedIds.contains(row.Session->SessionId) &&
         ImportWritesSession(row.AlreadyPresent, overwrite);
}

std::string FolderText(const TImportPreview& row) { return FolderText(row.NewCwd, row.CwdExists); }

std::string FolderText(const std::string& folder, bool exists) {
  return exists ? folder : "⚠ " + folder + "  (Ordner fehlt)";
}

std::string StatusText(const TImportPreview& row, bool ticked, bool overwrite) {
  // A new row does not depend on overwrite, so it is settled first.
  if (!row.AlreadyPresent) return ticked ? "neu" : "neu, wird nicht importiert";
  // Without overwriting, a present session is skipped whether ticked or not, so ticked is not
  // asked.
  if (!overwrite) return "vorhanden, wird übersprungen";
  return ticked ? "wird überschrieben" : "vorhanden, wird nicht importiert";
}

std::array<std::string, 3> ImportColumnTexts(const TImportPreview& row, bool ticked,
                                             bool overwrite) {
  // The order must match kImportColumns.
  return {row.Session->Title, FolderText(row), StatusText(row, ticked, overwrite)};
}

std::string MemoryResultText(std::int32_t files, std::int32_t kept) {
  // Negative counts become 0 before the cast; -1 as an unsigned 64-bit number would be
  // 18446744073709551615.
  return text::Format("Memory: %s neu, %d vorhandene belassen.",
                      {text::Files(static_cast<std::uint64_t>(std::max(files, 0))),
                       text::FormatCount(static_cast<std::uint64_t>(std::max(kept, 0)))});
}

std::string VerifyResultText(const TImportPackage::TVerifyResult& checked) {
  std::string out;
  // Each problem ends its own line, so the verdict added below starts a new one.
  for (const auto& problem : checked.Problems) out += problem + "\r\n";
  if (checked.Problems.empty())
    return text::Format("Die Export-Datei ist vollständig: %s geprüft.",
                        {text::Entries(checked.EntriesRead)});
  return out + text::Format("Die Export-Datei ist nicht in Ordnung: %s gefunden.",
                            {text::Problems(checked.Problems.size())});
}

std::string ImportResultText(const TImportResult& result, std::string_view overwriteWay) {
  constexpr std::string_view kLineBreak = "\r\n";
  std::string out;
  // With nothing imported, the statement of why comes first and alone: a count of none
  // followed by "Keine Sitzung importiert" would say it twice, and telling the user to open
  // Claude would send them looking for nothing. A stopped run says how far it came.
  const bool counted = result.Stopped || result.Imported > 0;
  // Stopped is tested first, so a run stopped before its first session reports 0 of the chosen
  // ones instead of a reason.
  if (result.Stopped) {
    out = text::Format("Import abgebrochen: %d von %s importiert.",
                       {text::FormatCount(static_cast<std::uint64_t>(result.Imported)),
                        text::Sessions(static_cast<std::uint64_t>(result.Chosen))});
  } else if (result.Imported > 0) {
    out = text::Sessions(static_cast<std::uint64_t>(result.Imported)) + " importiert.";
  } else if (result.Skipped == 1) {
    out = text::Format(
        "Keine Sitzung importiert: Die gewählte Sitzung ist schon vorhanden. "
        "Mit %s wird sie ersetzt.",
        {overwriteWay});
  } else if (result.Skipped > 1) {
    out = text::Format(
        "Keine Sitzung importiert: Die gewählten Sitzungen sind schon vorhanden. "
        "Mit %s werden sie ersetzt.",
        {overwriteWay});
  } else {
    out = "Keine Sitzung importiert.";
  }
  // Without a count, the first line has already dealt with the skipped sessions. With Imported 2
  // and Skipped 1 the text is "2 Sitzungen importiert." and then "1 übersprungen (bereits
  // vorhanden)."
  if (counted && result.Skipped > 0) {
    out += kLineBreak;
    out += text::Format("%d übersprungen (bereits vorhanden).",
                        {text::FormatCount(static_cast<std::uint64_t>(result.Skipped))});
  }
  // One of the two counts is enough: files that were only kept are reported as well.
  if (result.MemoryFiles + result.MemoryKept > 0) {
    out += kLineBreak;
    out += MemoryResultText(result.MemoryFiles, result.MemoryKept);
  }
  if (!result.BackupDir.empty()) {
    out += kLineBreak;
    out += std::string(kBackupLinePrefix) + result.BackupDir;
  }
  if (result.Stopped) {
    out += kLineBreak;
    out += kImportIncompleteText;
  }
  // A stopped run that imported something gets here too, so the advice can follow
  // kImportIncompleteText. The two breaks leave an empty line before it.
  if (result.Imported > 0) {
    out += kLineBreak;
    out += kLineBreak;
    out += "Claude jetzt (neu) öffnen, die Sitzungen erscheinen in der Seitenleiste.";
  }
  return out;
}

std::string ImportFailureText(std::string_view cause, const TImportResult& done) {
  std::string out(cause);
  out += "\r\n";
  if (done.Imported == 0) {
    out += "Vor dem Fehler wurde keine Sitzung importiert.";
  } else {
    // The verb has to agree with the noun from text::Sessions: "wurde 1 Sitzung", but "wurden 2
    // Sitzungen".
    out += text::Format("Vor dem Fehler %s %s importiert.",
                        {done.Imported == 1 ? "wurde" : "wurden",
                         text::Sessions(static_cast<std::uint64_t>(done.Imported))});
  }
  // Tested apart from the count, so a backup folder is named even when no session was imported.
  if (!done.BackupDir.empty()) {
    out += "\r\n";
    out += kBackupLinePrefix;
    out += done.BackupDir;
  }
  return out;
}
