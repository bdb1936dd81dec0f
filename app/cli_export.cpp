// mappenzug-cli export: writes a transfer package of chosen sessions, as the export tab does.
#include <algorithm>
#include <set>

#include "app/cli_args.h"
#include "app/cli_commands.h"
#include "app/cli_output.h"
#include "app/cli_stop.h"
#include "base/error.h"
#include "base/text.h"
#include "jobs/jobs_win.h"
#include "storage/export/export.h"
#include "storage/local/catalogue.h"
#include "storage/local/locations.h"
#include "system/environment.h"
#include "view/export_rows.h"

namespace {

// The third field marks --id as repeatable. Any other option given twice is a usage error in
// ParseArgs.
constexpr TOptionSpec kOptions[] = {
    {"-o", 1},      {"--all"},       {"--id", 1, true}, {"--search", 1},
    {"--archived"}, {"--no-memory"}, {"--no-history"},
};

// The sessions with the given ids, as the tab exports ticked ones: in list order, hidden or
// archived ones included. An unknown id fails before anything is written.
std::vector<const TLocalSession*> SessionsById(const TSessionList& sessions,
                                               const std::vector<std::vector<std::string>>& given) {
  // The set drops repeated ids, so "--id A --id A" asks for one session. front() is valid because
  // the table gives --id exactly one value.
  std::set<std::string> wanted;
  for (const auto& values : given) wanted.insert(values.front());
  // The whole scan is searched, so an archived session counts as known. The set is sorted, so with
  // several unknown ids the message names the first in sort order, not the first typed.
  for (const std::string& id : wanted) {
    const bool known = std::any_of(sessions.begin(), sessions.end(),
                                   [&](const auto& s) { return s->SessionId == id; });
    if (!known) throw TError("Keine Sitzung mit der ID " + id + " gefunden.");
  }
  return TickedSessions(sessions, wanted);
}

int RunExport(std::span<const std::string> args) {
  const TArgs parsed = ParseArgs(args, kOptions, 0);
  // A missing -o and an empty one get different messages. Value alone could not tell them apart,
  // as it returns an empty string for both.
  if (!parsed.Has("-o")) throw TUsageError("Option -o fehlt.");
  if (parsed.Value("-o").empty()) throw TUsageError("Option -o erwartet einen Wert.");
  // Counts kinds of choice, not occurrences: "--id A --id B" gives 1 and passes, "--all --id A"
  // gives 2 and fails, and no choice at all gives 0 and fails.
  const int choices =
      int(parsed.Has("--all")) + int(parsed.Has("--id")) + int(parsed.Has("--search"));
  if (choices != 1) throw TUsageError("Genau eine der Optionen --all, --id und --search angeben.");

  TExportJob job;
  job.ZipName = FullPath(parsed.Value("-o"));
  job.Loc = TLocations::Current();
  // job.Chosen holds plain pointers to the sessions of this list, so the list must live until
  // RunExportJob has returned.
  const TSessionList sessions = ScanSessions(job.Loc);
  // --all needs no branch of its own: without --search, Value returns an empty text, and
  // ListedSessions gets no search term. --archived is read only on this second path and changes
  // nothing for --id.
  job.Chosen = parsed.Has("--id")
                   ? SessionsById(sessions, parsed.Occurrences("--id"))
                   : ListedSessions(sessions, parsed.Value("--search"), parsed.Has("--archived"));
  // Stops before the job starts, so no package is written for an empty choice. The hint about
  // archived sessions is added only when --archived was not given and could still help.
  if (job.Chosen.empty()) {
    throw TError(
        std::string(kNothingToExportText) +
        (parsed.Has("--archived") ? "" : " Archivierte Sitzungen zählen nur mit --archived."));
  }
  // Both parts are included unless switched off, so the negative options are inverted here.
  job.Options = {.Memory = !parsed.Has("--no-memory"), .History = !parsed.Has("--no-history")};
  WriteOut(RunExportJob(job, ConsoleProgress()) + "\r\n");
  return kExitOk;
}

}  // namespace

// The option list in the help is written by hand and has to follow kOptions and the rule of one
// choice in RunExport.
extern const TCommand kExportCommand = {
    "export",
    "mappenzug-cli export -o FILE (--all | --id ID... | --search TEXT) [--archived] "
    "[--no-memory] [--no-history]",
    "Schreibt Sitzungen in ein Übertragungspaket (ZIP).",
    "Schreibt die gewählten Sitzungen in der Reihenfolge der Liste in ein\r\n"
    "Übertragungspaket, wie der Reiter „Exportieren“.\r\n"
    "\r\n"
    "Optionen:\r\n"
    "  -o FILE        die ZIP-Datei, die geschrieben wird (eine vorhandene wird ersetzt)\r\n"
    "  --all          alle aufgelisteten Sitzungen\r\n"
    "  --id ID        die Sitzung mit dieser ID (mehrfach möglich)\r\n"
    "  --search TEXT  die Sitzungen, deren Titel oder Ordner TEXT enthält\r\n"
    "  --archived     bei --all und --search auch archivierte Sitzungen\r\n"
    "  --no-memory    ohne das Projekt-Memory (memory)\r\n"
    "  --no-history   ohne die Dateiversionen (file-history)\r\n"
    "  --help         diese Hilfe\r\n",
    RunExport,
};
