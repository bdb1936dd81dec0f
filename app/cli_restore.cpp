// mappenzug-cli restore: takes back the run of one backup folder.
#include "app/cli_args.h"
#include "app/cli_commands.h"
#include "app/cli_output.h"
#include "base/text.h"
#include "storage/local/locations.h"
#include "storage/local/running.h"
#include "storage/restore/restore.h"

namespace {

// None of these takes a value: the backup's name is a positional argument, not the value of an
// option.
constexpr TOptionSpec kOptions[] = {{"--last"}, {"--dry-run"}, {"--ignore-running"}, {"--json"}};

json::Value Strings(const std::vector<std::string>& values) {
  json::Value list = json::Value::Array();
  for (const auto& v : values) list.Push(json::Value::String(v));
  return list;
}

// Dry run and real run give the same members, and nothing in the document tells them apart; the
// caller knows which one it asked for.
json::Value ResultJson(const TRestoreResult& r) {
  json::Value v = json::Value::Object();
  v.Add("backup", json::Value::String(r.Backup));
  v.Add("restored", Strings(r.Restored));
  v.Add("removed", Strings(r.Removed));
  // This reference points into v's members, so nothing may be added to v until the loop is done.
  json::Value& kept = v.Add("kept", json::Value::Array());
  for (const TRestoreKept& k : r.Kept) {
    json::Value& item = kept.Push(json::Value::Object());
    item.Add("path", json::Value::String(k.Path));
    item.Add("reason", json::Value::String(k.Reason));
  }
  v.Add("backupDir", r.BackupDir.empty() ? json::Value() : json::Value::String(r.BackupDir));
  return v;
}

// One line per file, grouped by outcome, then the summary. Two restored files, one removed and
// none kept give three lines and the summary; with no files at all the summary stands alone. Only
// the summary is told about dryRun.
std::string ResultText(const TRestoreResult& r, bool dryRun) {
  std::string out;
  for (const auto& p : r.Restored) out += std::string(kRestoredLabel) + ": " + p + "\r\n";
  for (const auto& p : r.Removed) out += std::string(kRemovedLabel) + ": " + p + "\r\n";
  for (const auto& k : r.Kept)
    out += std::string(kKeptLabel) + " (" + k.Reason + "): " + k.Path + "\r\n";
  out += RestoreSummaryText(r.Restored.size(), r.Removed.size(), r.Kept.size(), dryRun) + "\r\n";
  if (!r.HasRecord) out += std::string(kOldBackupNote) + "\r\n";
  if (!r.BackupDir.empty()) out += text::Format(kRestoreBackupText, {r.BackupDir}) + "\r\n";
  return out;
}

int RunRestore(std::span<const std::string> args) {
  const TArgs parsed = ParseArgs(args, kOptions, 1);
  const bool last = parsed.Has("--last");
  // Both sides are equal in just the two wrong cases: --last together with a name (true, true) and
  // neither of them (false, false).
  if (last == !parsed.Positionals.empty())
    throw TUsageError("Genau einer von NAME und --last ist nötig.");
  const TLocations loc = TLocations::Current();
  // front() needs an element; the check above guarantees one whenever --last is absent.
  const std::string name = last ? NewestBackupName(loc) : parsed.Positionals.front();
  const bool dryRun = parsed.Has("--dry-run");
  // A dry run passes without the check, and --ignore-running skips it for a real run.
  if (!dryRun && !parsed.Has("--ignore-running") && IsClaudeRunning()) {
    WriteErr(ClaudeRunningLine("wiederherstellen") + "\r\n");
    return kExitRefused;
  }
  // Unlike relink, the dry run takes the same path as the real one: RestoreBackup gets the flag,
  // and both outcomes are printed by the same code.
  const TRestoreResult result = RestoreBackup(loc, name, dryRun);
  if (parsed.Has("--json"))
    WriteJson(ResultJson(result));
  else
    WriteOut(ResultText(result, dryRun));
  // Kept files do not change the exit code; a script finds them in the output. Failures reach
  // RunCommand as exceptions.
  return kExitOk;
}

}  // namespace

// As with the other commands, extern makes this const object visible to the table in main.
extern const TCommand kRestoreCommand = {
    "restore",
    "mappenzug-cli restore (NAME | --last) [--dry-run] [--ignore-running] [--json]",
    "Nimmt einen Import oder ein Umhängen zurück.",
    "Nimmt den Lauf zurück, der den Sicherungsordner NAME (mit --last: den neuesten)\r\n"
    "angelegt hat: Jede ersetzte oder entfernte Datei kommt aus der Sicherung zurück,\r\n"
    "jede neu angelegte Datei wird entfernt, zusammengeführte Zeilen werden wieder\r\n"
    "herausgenommen. Eine Datei, die seit dem Lauf geändert wurde, bleibt und wird\r\n"
    "genannt. Die Wiederherstellung legt einen eigenen Sicherungsordner an und lässt\r\n"
    "sich so ebenfalls zurücknehmen.\r\n"
    "\r\n"
    "Optionen:\r\n"
    "  --last            den neuesten Sicherungsordner\r\n"
    "  --dry-run         nur zeigen, was sich ändern würde\r\n"
    "  --ignore-running  auch wiederherstellen, während Claude läuft\r\n"
    "  --json            Ausgabe als JSON\r\n"
    "  --help            diese Hilfe\r\n",
    RunRestore,
};
