// The import list's folder and status columns and the text shown after an import.
#include <gtest/gtest.h>

#include "storage/import/import.h"
#include "storage/import/import_preview.h"
#include "storage/local/locations.h"
#include "view/import_rows.h"

namespace {

TEST(ImportRows, FolderAndStatus) {
  TImportPreview row;
  row.NewCwd = "C:\\Users\\demo\\app";
  row.CwdExists = true;
  EXPECT_EQ(FolderText(row), "C:\\Users\\demo\\app");
  row.CwdExists = false;
  EXPECT_EQ(FolderText(row), "⚠ C:\\Users\\demo\\app  (Ordner fehlt)");
  row.NewCwd = "";
  EXPECT_EQ(FolderText(row), "⚠   (Ordner fehlt)");
}

// Where no account folder was found: in the one data folder, or in both editions' folders.
TEST(ImportRows, NoAccountFolderTextNamesEverySessionsRoot) {
  const std::string advice =
      " gefunden. Claude öffnen, im Code-Tab eine Sitzung starten, dann erneut versuchen.";
  TLocations loc;
  loc.AppDir = "C:\\Users\\demo\\AppData\\Roaming\\Claude";
  EXPECT_EQ(NoAccountFolderText(loc),
            "Kein Konto-Ordner in C:\\Users\\demo\\AppData\\Roaming\\Claude\\claude-code-sessions" +
                advice);
  loc.StoreAppDir = "C:\\Store\\Claude";
  EXPECT_EQ(NoAccountFolderText(loc),
            "Kein Konto-Ordner in C:\\Users\\demo\\AppData\\Roaming\\Claude\\claude-code-sessions "
            "und C:\\Store\\Claude\\claude-code-sessions" +
                advice);
}

// Regression: a row not ticked said "wird überschrieben" with the overwrite option on.
TEST(ImportRows, StatusSaysWhatTheImportDoesWithTheRow) {
  struct Row {
    bool present, ticked, overwrite;
    const char* expected;
  };
  const Row rows[] = {
      {false, true, false, "neu"},
      {false, true, true, "neu"},
      {false, false, false, "neu, wird nicht importiert"},
      {false, false, true, "neu, wird nicht importiert"},
      {true, true, false, "vorhanden, wird übersprungen"},
      {true, false, false, "vorhanden, wird übersprungen"},
      {true, true, true, "wird überschrieben"},
      {true, false, true, "vorhanden, wird nicht importiert"},
  };
  for (const Row& row : rows) {
    TImportPreview preview;
    preview.AlreadyPresent = row.present;
    EXPECT_EQ(StatusText(preview, row.ticked, row.overwrite), row.expected)
        << row.present << row.ticked << row.overwrite;
  }
}

TEST(ImportRows, ResultText) {
  const std::string closing =
      "\r\n\r\nClaude jetzt (neu) öffnen, die Sitzungen erscheinen in der Seitenleiste.";
  struct Row {
    const char* name;
    std::int32_t imported, skipped, memoryFiles, memoryKept;
    const char* backupDir;
    std::string expected;
  };
  const Row rows[] = {
      {"count only", 3, 0, 0, 0, "", "3 Sitzungen importiert." + closing},
      {"every line, one session", 1, 2, 1, 4, "C:\\b\\mappenzug-20261214-104512",
       "1 Sitzung importiert.\r\n2 übersprungen (bereits vorhanden).\r\n"
       "Memory: 1 Datei neu, 4 vorhandene belassen.\r\n"
       "Sicherung der ersetzten Dateien: C:\\b\\mappenzug-20261214-104512" +
           closing},
      // Regression: with nothing imported the text still sent the user to look in Claude; and
      // then said twice that nothing was imported ("0 Sitzungen importiert", "Keine Sitzung").
      {"nothing imported, present ones skipped", 0, 2, 0, 1, "",
       "Keine Sitzung importiert: Die gewählten Sitzungen sind schon vorhanden. Mit „Vorhandene "
       "überschreiben“ werden sie ersetzt.\r\nMemory: 0 Dateien neu, 1 vorhandene belassen."},
      {"nothing imported, the one present skipped", 0, 1, 0, 0, "",
       "Keine Sitzung importiert: Die gewählte Sitzung ist schon vorhanden. Mit „Vorhandene "
       "überschreiben“ wird sie ersetzt."},
      {"nothing at all", 0, 0, 0, 0, "", "Keine Sitzung importiert."},
  };
  for (const auto& row : rows) {
    TImportResult result;
    result.Imported = row.imported;
    result.Skipped = row.skipped;
    result.MemoryFiles = row.memoryFiles;
    result.MemoryKept = row.memoryKept;
    result.BackupDir = row.backupDir;
    EXPECT_EQ(ImportResultText(result), row.expected) << row.name;
  }
}

// A run stopped by "Abbrechen" says how far it came, then the lines that apply, and that the
// same import again completes it; it sends the user to Claude only when something was imported.
TEST(ImportRows, ResultTextOfAStoppedRun) {
  const std::string closing =
      "\r\n\r\nClaude jetzt (neu) öffnen, die Sitzungen erscheinen in der Seitenleiste.";
  const std::string again =
      "\r\nDer Import ist nicht abgeschlossen. Derselbe Import noch einmal schließt ihn ab.";
  struct Row {
    const char* name;
    std::int32_t chosen, imported, skipped, memoryFiles;
    const char* backupDir;
    std::string expected;
  };
  const Row rows[] = {
      {"none of one", 1, 0, 0, 0, "", "Import abgebrochen: 0 von 1 Sitzung importiert." + again},
      {"one of three", 3, 1, 0, 0, "",
       "Import abgebrochen: 1 von 3 Sitzungen importiert." + again + closing},
      {"with the backup folder", 2, 1, 0, 0, "C:\\b\\mappenzug-20261214-104512",
       "Import abgebrochen: 1 von 2 Sitzungen importiert.\r\n"
       "Sicherung der ersetzten Dateien: C:\\b\\mappenzug-20261214-104512" +
           again + closing},
      // With none imported the count still comes first, the other lines after it.
      {"skipped and memory, none imported", 4, 0, 2, 1, "",
       "Import abgebrochen: 0 von 4 Sitzungen importiert.\r\n2 übersprungen (bereits "
       "vorhanden).\r\nMemory: 1 Datei neu, 0 vorhandene belassen." +
           again},
      {"every line", 5, 2, 1, 3, "C:\\b\\m",
       "Import abgebrochen: 2 von 5 Sitzungen importiert.\r\n1 übersprungen (bereits "
       "vorhanden).\r\nMemory: 3 Dateien neu, 0 vorhandene belassen.\r\n"
       "Sicherung der ersetzten Dateien: C:\\b\\m" +
           again + closing},
  };
  for (const auto& row : rows) {
    TImportResult result;
    result.Stopped = true;
    result.Chosen = row.chosen;
    result.Imported = row.imported;
    result.Skipped = row.skipped;
    result.MemoryFiles = row.memoryFiles;
    result.BackupDir = row.backupDir;
    EXPECT_EQ(ImportResultText(result), row.expected) << row.name;
  }
}

// Regression: a failed import said only its cause, though it had written sessions and replaced
// files into a backup folder. It says how many sessions it imported, and where the backup lies.
TEST(ImportRows, FailureTextSaysWhatTheRunWroteBefore) {
  const std::string cause = "Eintrag fehlt in der ZIP-Datei: sessions/local_f.json";
  struct Row {
    const char* name;
    std::int32_t imported;
    const char* backupDir;
    std::string expected;
  };
  const Row rows[] = {
      {"none", 0, "", cause + "\r\nVor dem Fehler wurde keine Sitzung importiert."},
      {"one", 1, "", cause + "\r\nVor dem Fehler wurde 1 Sitzung importiert."},
      {"five, with a backup", 5, "C:\\b\\mappenzug-20261214-104512",
       cause + "\r\nVor dem Fehler wurden 5 Sitzungen importiert.\r\n"
               "Sicherung der ersetzten Dateien: C:\\b\\mappenzug-20261214-104512"},
      // A backup folder may come before the first session is complete.
      {"a backup, no session", 0, "C:\\b\\m",
       cause + "\r\nVor dem Fehler wurde keine Sitzung importiert.\r\n"
               "Sicherung der ersetzten Dateien: C:\\b\\m"},
  };
  for (const auto& row : rows) {
    TImportResult done;
    done.Chosen = 9;
    done.Imported = row.imported;
    done.BackupDir = row.backupDir;
    EXPECT_EQ(ImportFailureText(cause, done), row.expected) << row.name;
  }
}

}  // namespace
