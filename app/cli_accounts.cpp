// mappenzug-cli accounts: the account and organisation folders, most sessions first.
#include <cstdint>

#include "app/cli_args.h"
#include "app/cli_commands.h"
#include "app/cli_output.h"
#include "base/text.h"
#include "storage/local/locations.h"
#include "view/import_rows.h"

namespace {

// The table holds one flag without a value. ParseArgs refuses whatever is not listed here.
constexpr TOptionSpec kOptions[] = {{"--json"}};

// Writes the combined id beside its two parts, so a script need not split it. The count stays a
// plain integer here, while the text output formats it.
json::Value AccountJson(const TAccountDir& a) {
  json::Value v = json::Value::Object();
  v.Add("id", json::Value::String(a.Id()));
  v.Add("accountId", json::Value::String(a.AccountId));
  v.Add("orgId", json::Value::String(a.OrgId));
  v.Add("dir", json::Value::String(a.Dir));
  v.Add("sessionCount", json::Value::Integer(a.SessionCount));
  v.Add("caption", json::Value::String(a.Caption()));
  return v;
}

int RunAccounts(std::span<const std::string> args) {
  // The 0 allows no plain argument, so "accounts foo" ends as a usage error before a folder is
  // read.
  const TArgs parsed = ParseArgs(args, kOptions, 0);
  const TLocations loc = TLocations::Current();
  const std::vector<TAccountDir> accounts = loc.AccountDirs();
  if (accounts.empty()) {
    // The import tab's words for the same situation.
    WriteErr(NoAccountFolderText(loc) + "\r\n");
  }
  // An empty list does not end the run. The notice has gone to standard error, and standard output
  // still gets an empty JSON array or, without --json, no text. The exit code is 0 in both cases.
  if (parsed.Has("--json")) {
    json::Value document = json::Value::Array();
    for (const auto& a : accounts) document.Push(AccountJson(a));
    WriteJson(document);
    return kExitOk;
  }
  std::string out;
  // Nothing is sorted here: both outputs keep the order AccountDirs returns. The fields are
  // separated by tabs, without a header line.
  for (const auto& a : accounts)
    out += a.Id() + "\t" + a.Caption() + "\t" +
           text::FormatCount(static_cast<std::uint64_t>(a.SessionCount)) + "\r\n";
  WriteOut(out);
  return kExitOk;
}

}  // namespace

// A const at namespace scope is local to its source file unless it is declared extern, and the
// dispatcher has to reach this one.
extern const TCommand kAccountsCommand = {
    "accounts",
    "mappenzug-cli accounts [--json]",
    "Listet die Konto- und Organisationsordner, die meisten Sitzungen zuerst.",
    "Listet die Konto- und Organisationsordner, die meisten Sitzungen zuerst:\r\n"
    "Id (Konto/Organisation), Beschriftung und Zahl der Sitzungen.\r\n"
    "\r\n"
    "Optionen:\r\n"
    "  --json  Ausgabe als JSON\r\n"
    "  --help  diese Hilfe\r\n",
    RunAccounts,
};
