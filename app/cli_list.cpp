// mappenzug-cli list: the local sessions as the export tab lists them.
#include "app/cli_args.h"
#include "app/cli_commands.h"
#include "app/cli_output.h"
#include "app/cli_table.h"
#include "base/text.h"
#include "jobs/export_columns_win.h"
#include "storage/local/catalogue.h"
#include "storage/local/locations.h"
#include "view/export_rows.h"

namespace {

// --search takes one value and may occur once, so several search texts cannot be combined.
constexpr TOptionSpec kOptions[] = {{"--archived"}, {"--search", 1}, {"--json"}};

// The folder is given only as a yes or no: "hasFolder" is true when Folder is not empty, and its
// path is not written.
json::Value TranscriptJson(const TLocalTranscript& t) {
  json::Value v = json::Value::Object();
  v.Add("cliSessionId", json::Value::String(t.CliSessionId));
  v.Add("projectKey", json::Value::String(t.ProjectKey));
  v.Add("fileName", json::Value::String(t.FileName));
  v.Add("hasFolder", json::Value::Bool(!t.Folder.empty()));
  return v;
}

// Time and size are written as raw integers for scripts, while the table shows formatted texts.
// The account appears as its combined id only.
json::Value SessionJson(const TLocalSession& s) {
  json::Value v = json::Value::Object();
  v.Add("sessionId", json::Value::String(s.SessionId));
  v.Add("title", json::Value::String(s.Title));
  v.Add("project", json::Value::String(s.ProjectName()));
  v.Add("cwd", json::Value::String(s.Cwd));
  v.Add("lastActivityAt", json::Value::Integer(s.LastActivity));
  v.Add("isArchived", json::Value::Bool(s.IsArchived));
  v.Add("size", json::Value::Integer(s.Size));
  v.Add("account", json::Value::String(s.Account.Id()));
  v.Add("metaFile", json::Value::String(s.MetaFile));
  // The array already sits inside v, so each transcript pushed through the reference becomes part
  // of the result.
  json::Value& transcripts = v.Add("transcripts", json::Value::Array());
  for (const auto& t : s.Transcripts) transcripts.Push(TranscriptJson(t));
  return v;
}

int RunList(std::span<const std::string> args) {
  const TArgs parsed = ParseArgs(args, kOptions, 0);
  const TLocations loc = TLocations::Current();
  // The scan covers all sessions, and the filters come after it. That keeps "there are no
  // sessions" apart from "none matches". The listed entries are pointers into this list, so it
  // must outlive them.
  const TSessionList sessions = ScanSessions(loc);
  if (sessions.empty()) WriteErr(NoSessionsText(loc) + "\r\n");
  const auto listed = ListedSessions(sessions, parsed.Value("--search"), parsed.Has("--archived"));
  // NoMatchText returns an empty string when there is nothing to report, so its result serves as
  // the condition too. The first test keeps this notice from following the one about having no
  // sessions at all.
  if (!sessions.empty() && !NoMatchText(parsed.Value("--search"), listed.size()).empty())
    WriteErr(NoMatchText(parsed.Value("--search"), listed.size()) + "\r\n");

  // Comes before the return for an empty listing, so a script gets an empty array. The notices
  // went to standard error and do not disturb the JSON.
  if (parsed.Has("--json")) {
    json::Value document = json::Value::Array();
    for (const auto* s : listed) document.Push(SessionJson(*s));
    WriteJson(document);
    return kExitOk;
  }
  // Without --json, an empty listing leaves standard output empty: no header row, and exit code 0.
  if (listed.empty()) return kExitOk;
  std::vector<std::vector<std::string>> rows;
  // Four titles are shared with the export tab, and the last two are set here. Each row below must
  // supply six cells in this order, with columns[4] under "Status" and the session id last.
  rows.push_back({std::string(kExportColumns[0]), std::string(kExportColumns[1]),
                  std::string(kExportColumns[2]), std::string(kExportColumns[3]), "Status",
                  "Sitzungs-ID"});
  for (const auto* s : listed) {
    const auto columns = ExportColumnTexts(*s);
    rows.push_back({columns[0], columns[1], columns[2], columns[3], columns[4], s->SessionId});
  }
  WriteOut(FormatTable(rows));
  return kExitOk;
}

}  // namespace

// The help names the table's columns in order, so a column added in RunList has to be added here
// as well.
extern const TCommand kListCommand = {
    "list",
    "mappenzug-cli list [--archived] [--search TEXT] [--json]",
    "Listet die lokalen Sitzungen, neueste zuerst.",
    "Listet die lokalen Sitzungen, neueste zuerst, wie der Reiter „Exportieren“:\r\n"
    "Titel, Projekt, zuletzt aktiv, Größe, Status und Sitzungs-ID.\r\n"
    "\r\n"
    "Optionen:\r\n"
    "  --archived     auch archivierte Sitzungen zeigen\r\n"
    "  --search TEXT  nur Sitzungen, deren Titel oder Ordner TEXT enthält\r\n"
    "  --json         Ausgabe als JSON\r\n"
    "  --help         diese Hilfe\r\n",
    RunList,
};
