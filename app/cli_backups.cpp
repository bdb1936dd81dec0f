// mappenzug-cli backups: the backup folders of the runs, and the removal of one.
#include "app/cli_args.h"
#include "app/cli_commands.h"
#include "app/cli_output.h"
#include "app/cli_table.h"
#include "base/text.h"
#include "jobs/local_time_win.h"
#include "storage/files/fs.h"
#include "storage/local/locations.h"
#include "storage/restore/restore.h"

namespace {

// --delete is not repeatable, so one call removes at most one folder.
constexpr TOptionSpec kOptions[] = {{"--delete", 1}, {"--json"}};

// Each key is written for every backup. A missing kind, source, note or creation time becomes a
// default json::Value instead of an empty string or 0, so a reader can tell "unknown" from a real
// value.
json::Value InfoJson(const TBackupInfo& b) {
  json::Value v = json::Value::Object();
  v.Add("name", json::Value::String(b.Name));
  v.Add("path", json::Value::String(b.Path));
  v.Add("kind", b.Kind.empty() ? json::Value() : json::Value::String(b.Kind));
  v.Add("createdAt", b.CreatedAt > 0 ? json::Value::Integer(b.CreatedAt) : json::Value());
  v.Add("source", b.Source.empty() ? json::Value() : json::Value::String(b.Source));
  // Add returns a reference to the stored array, so the ids go straight into v. It is filled
  // before the next Add, so nothing depends on the reference staying valid after v grows.
  json::Value& sessions = v.Add("sessions", json::Value::Array());
  for (const auto& id : b.Sessions) sessions.Push(json::Value::String(id));
  v.Add("replaced", json::Value::Integer(b.Replaced));
  v.Add("created", json::Value::Integer(b.Created));
  v.Add("size", json::Value::Integer(b.Size));
  v.Add("restorable", json::Value::Bool(b.Restorable));
  v.Add("note", b.Note.empty() ? json::Value() : json::Value::String(b.Note));
  return v;
}

int RunBackups(std::span<const std::string> args) {
  const TArgs parsed = ParseArgs(args, kOptions, 0);
  const TLocations loc = TLocations::Current();
  if (parsed.Has("--delete")) {
    // Checked before DeleteBackup runs, so the refused combination deletes nothing.
    if (parsed.Has("--json")) throw TUsageError("--delete und --json gehen nicht zusammen.");
    const std::string name = parsed.Value("--delete");
    DeleteBackup(loc, name);
    // Reached only when DeleteBackup returns normally, so an exception from it never comes with a
    // success message.
    WriteOut(text::Format(kBackupDeletedText, {name}) + "\r\n");
    return kExitOk;
  }
  const std::vector<TBackupInfo> list = ListBackups(loc);
  // Stands before the test for an empty list, so a script gets an empty array and no notice when
  // there are no backups.
  if (parsed.Has("--json")) {
    json::Value all = json::Value::Array();
    for (const TBackupInfo& b : list) all.Push(InfoJson(b));
    WriteJson(all);
    return kExitOk;
  }
  if (list.empty()) {
    WriteErr(std::string(kNoBackupsText) + "\r\n");
    return kExitOk;
  }
  // The first row holds the column titles. The ten cells of each row below follow the same order,
  // so a new column needs a change in both places.
  std::vector<std::vector<std::string>> rows{
      {std::begin(kBackupColumns), std::end(kBackupColumns)}};
  for (const TBackupInfo& b : list) {
    // A creation time of 0 or less and an empty source show as a dash. An empty note stays an
    // empty cell.
    rows.push_back({b.Name, b.CreatedAt > 0 ? FormatTimestamp(b.CreatedAt) : "–",
                    std::string(BackupKindText(b.Kind)), b.Source.empty() ? "–" : b.Source,
                    text::FormatCount(b.Sessions.size()), text::FormatCount(b.Replaced),
                    text::FormatCount(b.Created), FormatSize(b.Size), b.Restorable ? "ja" : "nein",
                    b.Note});
  }
  WriteOut(FormatTable(rows));
  return kExitOk;
}

}  // namespace

// The help promises deletion without a prompt, and RunBackups indeed asks nothing. A confirmation
// added there would have to change this text too.
extern const TCommand kBackupsCommand = {
    "backups",
    "mappenzug-cli backups [--json] | backups --delete NAME",
    "Zeigt die Sicherungsordner der Importe und Umhängen.",
    "Die Sicherungsordner dieses PCs, neueste zuerst: Zeit, Art, Herkunft (Paket oder\r\n"
    "Ordner), Sitzungen, ersetzte und neu angelegte Dateien, Größe und ob sich der Lauf\r\n"
    "zurücknehmen lässt (mappenzug-cli restore).\r\n"
    "\r\n"
    "Optionen:\r\n"
    "  --delete NAME  den Sicherungsordner NAME löschen, ohne Rückfrage\r\n"
    "  --json         Ausgabe als JSON\r\n"
    "  --help         diese Hilfe\r\n",
    RunBackups,
};
