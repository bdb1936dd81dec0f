// mappenzug-cli info: what a transfer package holds, opened with every check of the import tab.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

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

// Neither flag takes a value, so the file name may stand before, between or after them.
constexpr TOptionSpec kOptions[] = {{"--json"}, {"--verify"}};

// The lines of the session's prompt history that the package holds; 0 without its entry.
std::int64_t PromptHistoryLines(TImportPackage& package, const std::string& sessionId) {
  // The entry is looked up first, so a session without one gives 0 and no read is tried. Otherwise
  // the whole entry is read just to count its lines, once for each session in the JSON output.
  const std::string name = PromptHistoryEntryName(sessionId);
  if (!package.HasEntry(name)) return 0;
  return static_cast<std::int64_t>(HistoryLines(package.ReadEntry(name)).size());
}

// "1 Plan, 1 Aufgabenliste, 2 To-do-Listen": what the package holds of what Claude Code keeps
// beside the session's transcripts; "–" for nothing.
std::string SessionFilesText(const TManifestSession& s) {
  // Plans are gathered in a set because several transcripts can name the same one: {a, b} and {b}
  // count as 2 plans, not 3. Task lists count once for each transcript that has one, and to-do
  // lists are simply added up.
  std::set<std::string> plans;
  std::uint64_t tasks = 0, todos = 0;
  for (const auto& t : s.Transcripts) {
    plans.insert(t.Plans.begin(), t.Plans.end());
    if (t.HasTasks) ++tasks;
    todos += t.Todos.size();
  }
  // Only kinds with a count above zero get a part, so the text never says "0 Pläne".
  std::vector<std::string> parts;
  if (!plans.empty()) parts.push_back(text::CountText(plans.size(), "Plan", "Pläne"));
  if (tasks > 0) parts.push_back(text::CountText(tasks, "Aufgabenliste", "Aufgabenlisten"));
  if (todos > 0) parts.push_back(text::CountText(todos, "To-do-Liste", "To-do-Listen"));
  // HasSessionFiles compares with this very dash to recognise "nothing", so the two must change
  // together.
  if (parts.empty()) return "–";
  std::string shown = parts[0];
  // Starts at the second part, as the first is already in the text; this way no comma leads or
  // trails.
  for (std::size_t i = 1; i < parts.size(); ++i) shown += ", " + parts[i];
  return shown;
}

// One session with such files is enough. A package without sessions gives false.
bool HasSessionFiles(const TManifest& m) {
  return std::any_of(m.Sessions.begin(), m.Sessions.end(),
                     [](const auto& s) { return SessionFilesText(*s) != "–"; });
}

// Takes the package without const because PromptHistoryLines, called for each session, needs it
// that way.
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
    // Push returns a reference to the stored object, so the line count is added to the session's
    // JSON in place. It is added here because it comes from the package's entries, not from the
    // manifest session.
    json::Value& item = sessions.Push(SessionJson(*s));
    item.Add("promptHistoryLines", json::Value::Integer(PromptHistoryLines(package, s->SessionId)));
  }
  json::Value& memories = v.Add("memories", json::Value::Array());
  // Only the key and the path of each memory are listed, not its content.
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
  // Without --verify no entry check runs, and a default result with no problems takes its place.
  // Exit code 0 then means only that the package could be opened and shown.
  const TImportPackage::TVerifyResult checked =
      verify ? RunVerifyJob({package.get()}, {}) : TImportPackage::TVerifyResult();
  const std::vector<std::string>& problems = checked.Problems;
  // Set once for both output forms, so --json and the text end with the same code: two problems
  // give 1, none gives 0.
  const int exitCode = problems.empty() ? kExitOk : kExitFailed;
  if (parsed.Has("--json")) {
    json::Value v = PackageJson(*package);
    // The two keys exist only with --verify. Their absence means "not checked", which an empty
    // problem list would hide.
    if (verify) {
      json::Value& list = v.Add("problems", json::Value::Array());
      for (const auto& p : problems) list.Push(json::Value::String(p));
      v.Add("whole", json::Value::Bool(problems.empty()));
    }
    WriteJson(v);
    return exitCode;
  }
  // The text is collected in one string and written at the end, so an exception on the way leaves
  // no half output.
  std::string out =
      PackageDescription(*package, CreatedAtShown(package->Manifest().CreatedAt)) + "\r\n";
  const auto& sessions = package->Manifest().Sessions;
  // A package without sessions gets no table, not even its header. The description and the result
  // of --verify still appear.
  if (!sessions.empty()) {
    // The column only for packages that hold any, so that older ones read as they always did.
    const bool withFiles = HasSessionFiles(package->Manifest());
    std::vector<std::vector<std::string>> rows{
        {"Titel", "Quellordner", "Zuletzt aktiv", "Transkripte"}};
    // The same flag adds the title here and the cell in each row below, so all rows have four
    // cells or all have five. A session without such files shows the dash.
    if (withFiles) rows[0].push_back("Pläne und Aufgaben");
    for (const auto& s : sessions) {
      rows.push_back({s->Title, s->Cwd, FormatTimestamp(s->LastActivityAt),
                      text::FormatCount(s->Transcripts.size())});
      if (withFiles) rows.back().push_back(SessionFilesText(*s));
    }
    out += "\r\n" + FormatTable(rows);
  }
  // The result comes last and goes to standard output, problems included, as it is the answer that
  // was asked for.
  if (verify) {
    out += "\r\n" + VerifyResultText(checked) + "\r\n";
  }
  WriteOut(out);
  return exitCode;
}

}  // namespace

// The exit codes named in the help come from exitCode in RunInfo, and scripts that check stored
// packages depend on them.
extern const TCommand kInfoCommand = {
    "info",
    "mappenzug-cli info FILE [--verify] [--json]",
    "Zeigt, was eine Export-Datei enthält, und prüft sie auf Wunsch ganz.",
    "Öffnet eine Export-Datei mit allen Prüfungen des Reiters „Importieren“ und zeigt\r\n"
    "ihre Beschreibung und je Sitzung Titel, Quellordner, letzte Aktivität und Zahl\r\n"
    "der Transkripte; bringt eine Sitzung Pläne, Aufgaben- oder To-do-Listen mit,\r\n"
    "auch deren Zahl.\r\n"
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
