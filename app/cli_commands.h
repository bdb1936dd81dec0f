#pragma once
// The commands of mappenzug-cli. Each lives in a file of its own and is listed once in the
// dispatcher's table.
#include <span>
#include <string>
#include <string_view>

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;  // the German message is on standard error
constexpr int kExitUsage = 2;
constexpr int kExitRefused = 3;  // the Claude desktop application runs

struct TCommand {
  std::string_view Name;
  std::string_view Usage;                         // "mappenzug-cli list [--archived] ..."
  std::string_view Summary;                       // one line for the program's help
  std::string_view Help;                          // the command's help after its usage line
  int (*Run)(std::span<const std::string> args);  // args after the command's name
};

extern const TCommand kListCommand;
extern const TCommand kAccountsCommand;
extern const TCommand kExportCommand;
extern const TCommand kInfoCommand;
extern const TCommand kImportCommand;
extern const TCommand kRelinkCommand;
extern const TCommand kBackupsCommand;
extern const TCommand kRestoreCommand;
