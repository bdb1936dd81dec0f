#include "ui/import_rows.h"

#include "base/text.h"

std::string FolderText(const TImportPreview& row) {
  if (row.CwdExists) return row.NewCwd;
  return "\xE2\x9A\xA0 " + row.NewCwd + "  (Ordner fehlt)";
}

std::string StatusText(const TImportPreview& row, bool overwrite) {
  if (!row.AlreadyPresent) return "neu";
  return overwrite ? "wird \xC3\xBC" "berschrieben" : "vorhanden, wird \xC3\xBC" "bersprungen";
}

std::string ImportResultText(const TImportResult& result) {
  constexpr std::string_view kLineBreak = "\r\n";
  std::string out = text::Format("%d Sitzungen importiert.", {std::to_string(result.Imported)});
  if (result.Skipped > 0) {
    out += kLineBreak;
    out += text::Format("%d \xC3\xBC" "bersprungen (bereits vorhanden).",
                        {std::to_string(result.Skipped)});
  }
  if (result.MemoryFiles + result.MemoryKept > 0) {
    out += kLineBreak;
    out += text::Format("Memory: %d Dateien neu, %d vorhandene belassen.",
                        {std::to_string(result.MemoryFiles), std::to_string(result.MemoryKept)});
  }
  if (!result.BackupDir.empty()) {
    out += kLineBreak;
    out += "Sicherung der alten Dateien: " + result.BackupDir;
  }
  out += kLineBreak;
  out += kLineBreak;
  out += "Claude jetzt (neu) \xC3\xB6" "ffnen, die Sitzungen erscheinen in der Seitenleiste.";
  return out;
}
