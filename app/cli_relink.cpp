// mappenzug-cli relink: sessions whose project folder moved on this computer, linked to the new
// folder.
#include <algorithm>

#include "app/cli_args.h"
#include "app/cli_commands.h"
#include "app/cli_output.h"
#include "app/cli_stop.h"
#include "app/cli_table.h"
#include "base/error.h"
#include "jobs/jobs_win.h"
#include "storage/local/catalogue.h"
#include "storage/local/locations.h"
#include "storage/local/running.h"
#include "storage/relink/relink.h"
#include "system/environment.h"
#include "view/relink_rows.h"

namespace {

// The 1 marks an option that is followed by a value, read with Value in RunRelink; the others are
// only asked for with Has.
constexpr TOptionSpec kOptions[] = {{"--from", 1}, {"--to", 1},          {"--account", 1},
                                    {"--dry-run"}, {"--ignore-running"}, {"--json"}};

// An empty list becomes an empty array, not null, so in PlanJson null stays free to mean that
// there was no run.
json::Value Strings(const std::vector<std::string>& values) {
  json::Value list = json::Value::Array();
  for (const auto& v : values) list.Push(json::Value::String(v));
  return list;
}

// The plan, and with a result what the run did (null on a dry run).
json::Value PlanJson(const TRelinkPlan& plan, const std::string& account,
                     const TRelinkResult* result) {
  json::Value v = json::Value::Object();
  // An empty account means that no filter was given, and is written as null.
  v.Add("account", account.empty() ? json::Value() : json::Value::String(account));
  v.Add("from", json::Value::String(plan.From));
  v.Add("to", json::Value::String(plan.To));
  // The reference points into v's member vector. Adding another member to v could move that
  // vector, so the loop must finish before the next v.Add; in the same way s is used only until
  // the next Push.
  json::Value& sessions = v.Add("sessions", json::Value::Array());
  for (const TRelinkSession& item : plan.Sessions) {
    json::Value& s = sessions.Push(json::Value::Object());
    s.Add("sessionId", json::Value::String(item.Session->SessionId));
    s.Add("title", json::Value::String(item.Session->Title));
    s.Add("oldCwd", json::Value::String(item.Session->Cwd));
    s.Add("newCwd", json::Value::String(item.NewCwd));
    s.Add("newCwdExists", json::Value::Bool(item.NewCwdExists));
    s.Add("oldKeys", Strings(item.OldKeys));
    s.Add("newKeys", Strings(item.NewKeys));
  }
  // The members about the run are present on a dry run too, so a script finds the same names
  // either way: null says that nothing ran, 0 that a run had no such files.
  v.Add("memoryFiles", result ? json::Value::Integer(result->MemoryFiles) : json::Value());
  v.Add("memoryKept", result ? json::Value::Integer(result->MemoryKept) : json::Value());
  v.Add("memoryLeft", result ? Strings(result->MemoryLeft) : json::Value());
  // The result is tested before it is read, as it is null on a dry run. A run with an empty
  // BackupDir gives null here as well.
  const bool backedUp = result && !result->BackupDir.empty();
  v.Add("backupDir", backedUp ? json::Value::String(result->BackupDir) : json::Value());
  return v;
}

// An --account that names no account folder is refused as such, not as a folder without
// sessions.
void CheckAccount(const std::string& account, const TLocations& loc) {
  if (account.empty()) return;
  const std::vector<TAccountDir> accounts = loc.AccountDirs();
  // The whole Id must match exactly, letter case included. Without any account folder none_of is
  // true, so every given account is then refused.
  if (std::none_of(accounts.begin(), accounts.end(),
                   [&](const TAccountDir& a) { return a.Id() == account; }))
    throw TError(UnknownAccountText(account, loc.SessionsRootsText()));
}

// Everything up to the plan is shared by the dry run and the real run, so both work from the same
// sessions. Errors leave as exceptions: RunCommand turns a TUsageError into exit code 2 with the
// usage line, and other standard exceptions, such as the one from CheckAccount, into 1.
int RunRelink(std::span<const std::string> args) {
  const TArgs parsed = ParseArgs(args, kOptions, 0);
  if (!parsed.Has("--from") || !parsed.Has("--to"))
    throw TUsageError("--from und --to sind nötig.");
  const TLocations loc = TLocations::Current();
  const std::string account = parsed.Has("--account") ? parsed.Value("--account") : "";
  CheckAccount(account, loc);
  // The plan's items reach their session through Session->, so the list is a local declared before
  // the plan and is destroyed after it.
  const TSessionList sessions = ScanSessions(loc);
  const TRelinkPlan plan = PlanRelink(sessions, FullPath(parsed.Value("--from")),
                                      FullPath(parsed.Value("--to")), account, loc);
  const bool json = parsed.Has("--json");
  // This branch returns before the check for a running Claude and before the job, so a dry run is
  // never refused for that reason.
  if (parsed.Has("--dry-run")) {
    if (json) {
      WriteJson(PlanJson(plan, account, nullptr));
      return kExitOk;
    }
    // The headings go in as an ordinary first row, so FormatTable counts them when it measures the
    // columns.
    std::vector<std::vector<std::string>> rows{{kRelinkColumns.begin(), kRelinkColumns.end()}};
    for (const TRelinkSession& item : plan.Sessions) {
      const auto texts = RelinkColumnTexts(item);
      rows.emplace_back(texts.begin(), texts.end());
    }
    WriteOut(FormatTable(rows) + "\r\n" + RelinkCountText(plan.Sessions.size()) +
             " Es wurde nichts geschrieben.\r\n");
    return kExitOk;
  }
  // With --ignore-running the && stops early and the processes are not looked at. The check stands
  // directly before the job, after the slower scan and plan, to keep the time between the two
  // short.
  if (!parsed.Has("--ignore-running") && IsClaudeRunning()) {
    WriteErr(ClaudeRunningLine("umhängen") + "\r\n");
    return kExitRefused;
  }
  // Progress goes to standard error, so with --json standard output holds nothing but the
  // document. ConsoleProgress also sets up the Ctrl+C request that lets the job end early.
  const TRelinkResult result = RunRelinkJob({plan, loc}, ConsoleProgress());
  if (json) {
    WriteJson(PlanJson(plan, account, &result));
  } else {
    WriteOut(RelinkResultText(plan, result));
  }
  // A stopped run still prints what it did, backup folder included, and only then reports failure
  // through the exit code.
  return result.Stopped ? kExitFailed : kExitOk;
}

}  // namespace

// A const object at namespace scope is local to its file by default; extern lets the command table
// in main take its address.
extern const TCommand kRelinkCommand = {
    "relink",
    "mappenzug-cli relink --from OLD --to NEW [--account ID] [--dry-run] [--ignore-running] "
    "[--json]",
    "Hängt Sitzungen an einen verschobenen Projektordner um.",
    "Nach dem Umbenennen oder Verschieben eines Projektordners auf diesem PC: Jede\r\n"
    "Sitzung, deren Arbeitsordner OLD ist oder darin liegt, wird so neu geschrieben, wie\r\n"
    "ein Import mit der Regel OLD → NEW sie schreiben würde: Sitzungseintrag, Transkripte\r\n"
    "und Begleitdateien umgeschrieben, Transkripte in die Projektordner der neuen Pfade\r\n"
    "verschoben, Projekt-Memory zusammengeführt. Jede ersetzte oder entfernte Datei\r\n"
    "wird vorher in einen Sicherungsordner kopiert. NEW muss noch nicht existieren.\r\n"
    "\r\n"
    "Optionen:\r\n"
    "  --from OLD        der alte Ordner\r\n"
    "  --to NEW          der neue Ordner (nicht in OLD)\r\n"
    "  --account ID      nur Sitzungen dieses Kontos (Konto/Organisation)\r\n"
    "  --dry-run         nur zeigen, was sich ändern würde\r\n"
    "  --ignore-running  auch umhängen, während Claude läuft\r\n"
    "  --json            Ausgabe als JSON\r\n"
    "  --help            diese Hilfe\r\n",
    RunRelink,
};
