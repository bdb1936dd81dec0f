// mappenzug-cli export: writes a transfer package of chosen sessions, as the export tab does.
#include <windows.h>

#include <algorithm>
#include <set>

#include "app/cli_args.h"
#include "app/cli_commands.h"
#include "app/cli_output.h"
#include "base/error.h"
#include "base/text.h"
#include "storage/wide_win.h"
#include "ui/export_rows.h"

namespace {

constexpr TOptionSpec kOptions[] = {
    {"-o", 1},        {"--all"},     {"--id", 1, true}, {"--search", 1},
    {"--archived"},   {"--no-memory"}, {"--no-history"},
};

// The window shows and opens the package by its full path; a relative name is resolved
// against the current folder once, here.
std::string FullPath(const std::string& name) {
  const std::wstring wide = ToWide(name);
  std::wstring full(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(),
                                       nullptr);
    if (n == 0) return name;  // the creation of the file will say what is wrong with it
    if (n < full.size()) {
      full.resize(n);
      return FromWide(full);
    }
    full.resize(n);
  }
}

// The sessions with the given ids, in list order, hidden or archived ones included (the tab
// exports ticked sessions that its filter hides). An unknown id fails before anything is written.
std::vector<const TLocalSession*> SessionsById(const TSessionList& sessions,
                                               const std::vector<std::vector<std::string>>& given) {
  std::set<std::string> wanted;
  for (const auto& values : given) wanted.insert(values.front());
  for (const std::string& id : wanted) {
    const bool known = std::any_of(sessions.begin(), sessions.end(),
                                   [&](const auto& s) { return s->SessionId == id; });
    if (!known) throw TError("Keine Sitzung mit der ID " + id + " gefunden.");
  }
  std::vector<const TLocalSession*> chosen;
  for (const auto& s : sessions)
    if (wanted.contains(s->SessionId)) chosen.push_back(s.get());
  return chosen;
}

int RunExport(std::span<const std::string> args) {
  const TArgs parsed = ParseArgs(args, kOptions, 0);
  if (!parsed.Has("-o")) throw TUsageError("Option -o fehlt.");
  if (parsed.Value("-o").empty()) throw TUsageError("Option -o erwartet einen Wert.");
  const int choices = int(parsed.Has("--all")) + int(parsed.Has("--id")) + int(parsed.Has("--search"));
  if (choices != 1) throw TUsageError("Genau eine der Optionen --all, --id und --search angeben.");

  const std::string target = FullPath(parsed.Value("-o"));
  const TLocations loc = TLocations::Current();
  const TSessionList sessions = ScanSessions(loc);
  const std::vector<const TLocalSession*> chosen =
      parsed.Has("--id")
          ? SessionsById(sessions, parsed.Occurrences("--id"))
          : ListedSessions(sessions, parsed.Value("--search"), parsed.Has("--archived"));
  ExportSessions(chosen, !parsed.Has("--no-memory"), !parsed.Has("--no-history"), loc, target,
                 [](const std::string& step) { WriteErr(step + "\r\n"); });
  WriteOut(text::Format("%d Sitzungen exportiert: %s", {std::to_string(chosen.size()), target}) +
           "\r\n");
  return kExitOk;
}

}  // namespace

extern const TCommand kExportCommand = {
    "export",
    "mappenzug-cli export -o FILE (--all | --id ID... | --search TEXT) [--archived] "
    "[--no-memory] [--no-history]",
    "Schreibt Sitzungen in ein \xC3\x9C" "bertragungspaket (ZIP).",
    "Schreibt die gew\xC3\xA4hlten Sitzungen in der Reihenfolge der Liste in ein\r\n"
    "\xC3\x9C" "bertragungspaket, wie der Reiter \xE2\x80\x9E" "Exportieren\xE2\x80\x9C.\r\n"
    "\r\n"
    "Optionen:\r\n"
    "  -o FILE        die ZIP-Datei, die geschrieben wird (eine vorhandene wird ersetzt)\r\n"
    "  --all          alle aufgelisteten Sitzungen\r\n"
    "  --id ID        die Sitzung mit dieser ID (mehrfach m\xC3\xB6glich)\r\n"
    "  --search TEXT  die Sitzungen, deren Titel oder Ordner TEXT enth\xC3\xA4lt\r\n"
    "  --archived     bei --all und --search auch archivierte Sitzungen\r\n"
    "  --no-memory    ohne die Projekt-Erinnerungen (memory)\r\n"
    "  --no-history   ohne den Dateiverlauf (file-history)\r\n"
    "  --help         diese Hilfe\r\n",
    RunExport,
};
