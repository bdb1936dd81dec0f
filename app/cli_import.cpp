// mappenzug-cli import: imports a transfer package as the import tab does, or previews it.
#include <algorithm>
#include <optional>
#include <set>

#include "app/cli_args.h"
#include "app/cli_commands.h"
#include "app/cli_output.h"
#include "app/cli_stop.h"
#include "app/cli_table.h"
#include "base/error.h"
#include "base/text.h"
#include "jobs/jobs_win.h"
#include "paths/rule_target.h"
#include "storage/check/import_check.h"
#include "storage/import/import.h"
#include "storage/import/import_preview.h"
#include "storage/local/locations.h"
#include "storage/local/running.h"
#include "storage/package/manifest.h"
#include "storage/package/package_reader.h"
#include "system/environment.h"
#include "view/import_rows.h"

namespace {

// The counts here are what later code relies on when it reads values[0] and values[1] of a --rule
// or values[0] of an --id without checking the size.
constexpr TOptionSpec kOptions[] = {{"--rule", 2, true},  {"--no-default-rule"},
                                    {"--account", 1},     {"--id", 1, true},
                                    {"--overwrite"},      {"--no-memory"},
                                    {"--no-history"},     {"--dry-run"},
                                    {"--ignore-running"}, {"--json"}};

// The default rules come first and those from the command line follow in the order given.
// --no-default-rule drops only the first group, so without any --rule the list is then empty.
std::vector<TPathRule> Rules(const TArgs& parsed, const TManifest& manifest,
                             const TLocations& loc) {
  std::vector<TPathRule> rules;
  if (!parsed.Has("--no-default-rule")) rules = DefaultPathRules(manifest, loc);
  for (const auto& values : parsed.Occurrences("--rule"))
    rules.push_back(TPathRule::Create(values[0], values[1]));
  return rules;
}

// The account named by --account, else the one the tab preselects; none when there is none.
std::optional<TAccountDir> TargetAccount(const TArgs& parsed, const TManifest& manifest,
                                         const TLocations& loc) {
  const std::vector<TAccountDir> accounts = loc.AccountDirs();
  // An empty --account value is treated like a missing option and leads to the preselection.
  const std::string id = parsed.Value("--account");
  // A named account must exist; only without a name does the tab's preselection apply.
  const std::int32_t index = id.empty()
                                 ? AccountToSelect(accounts, "", &manifest, loc.InstalledEdition)
                                 : AccountToSelect(accounts, id, nullptr);
  // A negative index means that no account was found. It is an error for a named account, but
  // without a name it becomes nullopt, and RunImport decides: the dry run reports it as a problem,
  // a real import throws.
  if (!id.empty() && index < 0) throw TError(UnknownAccountText(id, loc.SessionsRootsText()));
  if (index < 0) return std::nullopt;
  return accounts[static_cast<std::size_t>(index)];
}

// The sessions given by --id (each must be in the package), else those the tab ticks when it
// opens a package with the same overwrite option: without --id, --overwrite replaces what the
// preview calls "wird überschrieben".
std::vector<std::string> ChosenIds(const TArgs& parsed, const std::vector<TImportPreview>& rows) {
  if (!parsed.Has("--id")) return FirstTicks(rows, parsed.Has("--overwrite"));
  // The ids stay in the order typed, and a repeated one is kept twice. ChosenSessions and
  // PrintPreview put them into a set first, but the job receives this list as it is.
  std::vector<std::string> ids;
  for (const auto& values : parsed.Occurrences("--id")) {
    // The check runs against the preview rows, for the dry run as well, so a mistyped id ends the
    // command before anything is previewed or imported.
    const bool known = std::any_of(rows.begin(), rows.end(), [&](const TImportPreview& row) {
      return row.Session->SessionId == values[0];
    });
    if (!known) throw TError(text::Format("Sitzung „%s“ ist nicht in der Datei.", {values[0]}));
    ids.push_back(values[0]);
  }
  return ids;
}

// The manifest's sessions whose ids are chosen, in manifest order, as the import takes them.
std::vector<const TManifestSession*> ChosenSessions(const TManifest& manifest,
                                                    const std::vector<std::string>& ids) {
  // The set makes a repeated id count once. The pointers returned belong to the manifest, which in
  // turn belongs to the open package, so they must not outlive it.
  const std::set<std::string> chosen(ids.begin(), ids.end());
  std::vector<const TManifestSession*> sessions;
  for (const auto& s : manifest.Sessions)
    if (chosen.contains(s->SessionId)) sessions.push_back(s.get());
  return sessions;
}

// Writes the preview as JSON or as a table and imports nothing. Problems are not its concern:
// RunImport reports them afterwards and takes the exit code of the dry run from them, not from
// this return value.
int PrintPreview(const TArgs& parsed, const std::vector<TImportPreview>& rows,
                 const std::vector<std::string>& ids, const std::optional<TAccountDir>& account,
                 const std::vector<TPathRule>& rules) {
  const bool overwrite = parsed.Has("--overwrite");
  const std::set<std::string> chosen(ids.begin(), ids.end());
  if (parsed.Has("--json")) {
    json::Value document = json::Value::Object();
    document.Add("account", account ? json::Value::String(account->Id()) : json::Value::Null());
    // The array is filled through the reference before the next Add on the document, and the rows
    // below follow the same order.
    json::Value& ruleList = document.Add("rules", json::Value::Array());
    for (const auto& rule : rules) {
      json::Value& r = ruleList.Push(json::Value::Object());
      r.Add("from", json::Value::String(rule.FromPath));
      r.Add("to", json::Value::String(rule.ToPath));
    }
    json::Value& list = document.Add("rows", json::Value::Array());
    for (const auto& row : rows) {
      json::Value& r = list.Push(json::Value::Object());
      r.Add("sessionId", json::Value::String(row.Session->SessionId));
      r.Add("title", json::Value::String(row.Session->Title));
      r.Add("newCwd", json::Value::String(row.NewCwd));
      r.Add("cwdExists", json::Value::Bool(row.CwdExists));
      r.Add("alreadyPresent", json::Value::Bool(row.AlreadyPresent));
      // "selected" and "status" are worked out from the same chosen ids and the same overwrite
      // flag. WouldImport gets the whole set, StatusText only whether this row is in it, so both
      // have to be kept in step when the selection rule changes.
      r.Add("selected", json::Value::Bool(WouldImport(row, chosen, overwrite)));
      r.Add("status", json::Value::String(
                          StatusText(row, chosen.contains(row.Session->SessionId), overwrite)));
    }
    WriteJson(document);
    return kExitOk;
  }
  std::vector<std::vector<std::string>> table;
  // The header has three titles, so ImportColumnTexts must deliver its cells in the same three
  // columns.
  table.push_back({std::string(kImportColumns[0]), std::string(kImportColumns[1]),
                   std::string(kImportColumns[2])});
  for (const auto& row : rows) {
    const auto cells = ImportColumnTexts(row, chosen.contains(row.Session->SessionId), overwrite);
    table.emplace_back(cells.begin(), cells.end());
  }
  WriteOut(FormatTable(table));
  return kExitOk;
}

// Holds the counts and the backup folder. That a run was stopped is not among the keys; a caller
// learns it from the exit code.
json::Value ResultJson(const TImportResult& result) {
  json::Value v = json::Value::Object();
  v.Add("imported", json::Value::Integer(result.Imported));
  v.Add("skipped", json::Value::Integer(result.Skipped));
  v.Add("memoryFiles", json::Value::Integer(result.MemoryFiles));
  v.Add("memoryKept", json::Value::Integer(result.MemoryKept));
  v.Add("backupDir", json::Value::String(result.BackupDir));
  return v;
}

// The command line's way to replace present sessions, with --id or without.
constexpr std::string_view kOverwriteOption = "--overwrite";

// Serves both the finished import and the case with nothing to do, so a script reads the same JSON
// keys either way.
void PrintResult(const TArgs& parsed, const TImportResult& result) {
  if (parsed.Has("--json")) {
    WriteJson(ResultJson(result));
  } else {
    WriteOut(ImportResultText(result, kOverwriteOption) + "\r\n");
  }
}

int RunImport(std::span<const std::string> args) {
  // At most one plain argument passes ParseArgs, so only its absence is left to check.
  const TArgs parsed = ParseArgs(args, kOptions, 1);
  if (parsed.Positionals.empty()) throw TUsageError("Keine Export-Datei angegeben.");
  const TLocations loc = TLocations::Current();
  // The package must stay open to the end of the function: the manifest reference, the preview
  // rows and the job's Package pointer all lead back to it.
  const std::unique_ptr<TImportPackage> pkg = TImportPackage::Open(FullPath(parsed.Positionals[0]));
  const TManifest& manifest = pkg->Manifest();

  const std::vector<TPathRule> rules = Rules(parsed, manifest, loc);
  // The mapper is built from the complete rule list, so the preview shows the same rules that the
  // job gets further down.
  const TPathMapper mapper(rules, {.SourceWindows = manifest.SourceWindows()});
  const std::optional<TAccountDir> account = TargetAccount(parsed, manifest, loc);
  // The account may still be missing here. The preview is built all the same, so that a dry run
  // can show its rows and then name the missing account.
  const std::vector<TImportPreview> rows = BuildImportPreview(*pkg, mapper, account);
  const std::vector<std::string> ids = ChosenIds(parsed, rows);
  // This branch returns in every case, so a dry run never reaches the import. It also comes before
  // the check for a running Claude and works while Claude is open.
  if (parsed.Has("--dry-run")) {
    PrintPreview(parsed, rows, ids, account, rules);
    // The preview alone would look as if the import could go ahead.
    std::vector<std::string> problems = RelativeTargetProblems(rules);
    if (!account) problems.emplace_back(kNoAccountText);
    // History is passed before memory. Both are plain bools, so swapping them would compile and
    // check the wrong parts. The temporary list lives until the loop ends, which makes moving its
    // strings out valid.
    for (auto& problem :
         FindImportProblems(*pkg, ChosenSessions(manifest, ids), !parsed.Has("--no-history"),
                            !parsed.Has("--no-memory")))
      problems.push_back(std::move(problem));
    // The problems go to standard error, so the JSON preview on standard output stays parseable.
    // One problem is enough for exit code 1, although the preview was printed.
    if (problems.empty()) return kExitOk;
    for (const auto& problem : problems)
      WriteErr("Der Import würde fehlschlagen: " + problem + "\r\n");
    return kExitFailed;
  }

  // These checks come before the case with nothing to do, so a missing account is an error even if
  // no session would be imported.
  RequireFullTargets(rules);
  if (!account) throw TError(std::string(kNoAccountText));
  // Only FirstTicks can leave the list empty, since --id adds at least one id or throws.
  if (ids.empty()) {
    // Every session of the package is present and none was named: nothing to do.
    TImportResult nothing;
    // Every preview row counts as skipped: a package with 3 rows reports 3 and exits with 0. This
    // happens before the check for a running Claude, so it is not refused while Claude is open.
    nothing.Skipped = static_cast<std::int32_t>(rows.size());
    PrintResult(parsed, nothing);
    return kExitOk;
  }
  // With --ignore-running the test stops at its first half and IsClaudeRunning is not called.
  // Otherwise the run is refused with a code of its own before the job starts, so a script can
  // tell "close Claude and retry" from a failure.
  if (!parsed.Has("--ignore-running") && IsClaudeRunning()) {
    WriteErr(ClaudeRunningLine("importieren") + "\r\n");
    return kExitRefused;
  }
  // Dereferencing the account is valid because the missing one has thrown above. Package is a
  // plain pointer; pkg keeps the ownership.
  const TImportJob job{.Package = pkg.get(),
                       .Ids = ids,
                       .Rules = rules,
                       .Account = *account,
                       .Options = {.Overwrite = parsed.Has("--overwrite"),
                                   .Memory = !parsed.Has("--no-memory"),
                                   .History = !parsed.Has("--no-history")},
                       .Loc = loc};
  const TImportResult result = RunImportJob(job, ConsoleProgress());
  PrintResult(parsed, result);
  // Stopped by Ctrl+C: what was done is printed, but the run is not complete.
  return result.Stopped ? kExitFailed : kExitOk;
}

}  // namespace

// The usage line and the help repeat the options by hand. A change to kOptions, or to which
// sessions are taken without --id, belongs here too.
extern const TCommand kImportCommand = {
    "import",
    "mappenzug-cli import FILE [--rule FROM TO]... [--no-default-rule] [--account ID] "
    "[--id ID]... [--overwrite] [--no-memory] [--no-history] [--dry-run] [--ignore-running] "
    "[--json]",
    "Importiert die Sitzungen einer Export-Datei.",
    "Importiert die Sitzungen einer Export-Datei wie der Reiter „Importieren“.\r\n"
    "Ersetzte Dateien werden vorher in %USERPROFILE%\\.claude\\backups gesichert.\r\n"
    "\r\n"
    "Optionen:\r\n"
    "  --rule FROM TO     Pfad FROM des Quellrechners wird zu TO (mehrfach möglich;\r\n"
    "                     die längste passende Regel gilt)\r\n"
    "  --no-default-rule  ohne die vorgeschlagene Regel (Home-Ordner auf Home-Ordner)\r\n"
    "  --account ID       Ziel-Konto (Konto/Organisation, siehe „accounts“)\r\n"
    "  --id ID            nur diese Sitzung (mehrfach möglich); sonst alle neuen,\r\n"
    "                     mit --overwrite alle\r\n"
    "  --overwrite        vorhandene Sitzungen überschreiben\r\n"
    "  --no-memory        ohne Projekt-Memory\r\n"
    "  --no-history       ohne Dateiversionen\r\n"
    "  --dry-run          nur zeigen, was geschehen würde; nichts schreiben\r\n"
    "  --ignore-running   auch importieren, wenn Claude läuft\r\n"
    "  --json             Ausgabe als JSON\r\n"
    "  --help             diese Hilfe\r\n",
    RunImport,
};
