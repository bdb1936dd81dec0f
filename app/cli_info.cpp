// mappenzug-cli info: what a transfer package holds, opened with every check of the import tab.
#include "app/cli_args.h"
#include "app/cli_commands.h"
#include "app/cli_output.h"
#include "app/cli_table.h"
#include "base/text.h"
#include "jobs/jobs_win.h"
#include "jobs/local_time_win.h"
#include "storage/local/prompt_history.h"
#include "storage/package/entry_names.h"
#include "storage/package/manifest.h"
#include "storage/package/package_reader.h"
#include "system/environment.h"
#include "view/import_rows.h"

namespace {

constexpr TOptionSpec kOptions[] = {{"--json"}, {"--verify"}};

// The lines of the session's prompt history that the package holds; 0 without its entry.
std::int64_t PromptHistoryLines(TImportPackage& package, const std::string& sessionId) {
  const std::string name = PromptHistoryEntryName(sessionId);
  if (!package.HasEntry(name)) return 0;
  return static_cast<std::int64_t>(HistoryLines(package.ReadEntry(name)).size());
}

json::Value PackageJson(TImportPackage& package) {
  const TManifest& m = package.Manifest();
  json::Value v = json::Value::Object();
  v.Add("file", json::Value::String(package.ZipFile()));
  v.Add("format", json::Value::String(m.Format));
  v.Add("version", json::Value::Integer(m.Version));
  v.Add("createdAt", json::Value::String(m.CreatedAt));
  v.Add("createdBy", json::Value::String(m.CreatedBy));
  v.Add("sourceOS", json::Value::String(m.SourceOS));
  v.Add("sourceWindows", json::Value::Bool(m.SourceWindows()));
  v.Add("sourceHome", json::Value::String(m.SourceHome));
  v.Add("sourceConfigDir", json::Value::String(m.SourceConfigFolder()));
  json::Value& sessions = v.Add("sessions", json::Value::Array());
  for (const auto& s : m.Sessions) {
    json::Value& item = sessions.Push(SessionJson(*s));
    item.Add("promptHistoryLines", json::Value::Integer(PromptHistoryLines(package, s->SessionId)));
  }
  json::Value& memories = v.Add("memories", json::Value::Array());
  for (const auto& p : m.Memories) {
    json::Value& item = memories.Push(json::Value::Object());
    item.Add("projectKey", json::Value::String(p.ProjectKey));
    item.Add("projectPath", json::Value::String(p.ProjectPath));
  }
  return v;
}

int RunInfo(std::span<const std::string> args) {
  const TArgs parsed = ParseArgs(args, kOptions, 1);
  if (parsed.Positionals.empty()) throw TUsageError("Keine Datei angegeben.");
  const auto package = TImportPackage::Open(FullPath(parsed.Positionals[0]));
  const bool verify = parsed.Has("--verify");
  const TImportPackage::TVerifyResult checked =
      verify ? RunVerifyJob({package.get()}, {}) : TImportPackage::TVerifyResult();
  const std::vector<std::string>& problems = checked.Problems;
  const int exitCode = problems.empty() ? kExitOk : kExitFailed;
  if (parsed.Has("--json")) {
    json::Value v = PackageJson(*package);
    if (verify) {
      json::Value& list = v.Add("problems", json::Value::Array());
      for (const auto& p : problems) list.Push(json::Value::String(p));
      v.Add("whole", json::Value::Bool(problems.empty()));
    }
    WriteJson(v);
    return exitCode;
  }
  std::string out =
      PackageDescription(*package, CreatedAtShown(package->Manifest().CreatedAt)) + "\r\n";
  const auto& sessions = package->Manifest().Sessions;
  if (!sessions.empty()) {
    std::vector<std::vector<std::string>> rows{
        {"Titel", "Quellordner", "Zuletzt aktiv", "Transkripte"}};
    for (const auto& s : sessions) {
      rows.push_back({s->Title, s->Cwd, FormatTimestamp(s->LastActivityAt),
                      text::FormatCount(s->Transcripts.size())});
    }
    out += "\r\n" + FormatTable(rows);
  }
  if (verify) {
    out += "\r\n" + VerifyResultText(checked) + "\r\n";
  }
  WriteOut(out);
  return exitCode;
}

}  // namespace

extern const TCommand kInfoCommand = {
    "info",
    "mappenzug-cli info FILE [--verify] [--json]",
    "Zeigt, was eine Export-Datei enthält, und prüft sie auf Wunsch ganz.",
    "Öffnet eine Export-Datei mit allen Prüfungen des Reiters „Importieren“ und zeigt\r\n"
    "ihre Beschreibung und je Sitzung Titel, Quellordner, letzte Aktivität und Zahl\r\n"
    "der Transkripte.\r\n"
    "\r\n"
    "Mit --verify liest es außerdem jeden Eintrag ganz und prüft Größe und CRC-32, ob\r\n"
    "jeder Eintrag da ist, den das Manifest nennt, und welche Einträge zu keiner\r\n"
    "Sitzung gehören: eine Zeile je Problem, dann das Ergebnis. Exit-Code 0 nur, wenn\r\n"
    "die Datei vollständig ist, sonst 1. So lassen sich aufbewahrte Export-Dateien\r\n"
    "prüfen, ohne sie zu importieren.\r\n"
    "\r\n"
    "Optionen:\r\n"
    "  --verify  jeden Eintrag lesen und prüfen\r\n"
    "  --json    Ausgabe als JSON (mit --verify: \"problems\" und \"whole\")\r\n"
    "  --help    diese Hilfe\r\n",
    RunInfo,
};
