// mappenzug-cli: finds the command, hands it its arguments, and turns its outcome into the
// exit code: 0 done, 1 failed (message on standard error), 2 wrong usage.
#include <vector>

#include "app/cli_args.h"
#include "app/cli_commands.h"
#include "app/cli_output.h"
#include "base/error.h"
#include "system/environment.h"
#include "system/own_resources.h"

namespace {

const TCommand* const kCommands[] = {&kListCommand,    &kAccountsCommand, &kExportCommand,
                                     &kInfoCommand,    &kImportCommand,   &kRelinkCommand,
                                     &kBackupsCommand, &kRestoreCommand};

constexpr std::string_view kProgramUsage = "mappenzug-cli BEFEHL [OPTIONEN]";

std::string ProgramHelp() {
  std::string help = "mappenzug-cli – Claude-Sitzungen exportieren und importieren\r\n\r\n";
  help += "Aufruf: " + std::string(kProgramUsage) + "\r\n\r\nBefehle:\r\n";
  for (const TCommand* command : kCommands) {
    std::string name(command->Name);
    name.resize(10, ' ');
    help += "  " + name + std::string(command->Summary) + "\r\n";
  }
  help += "\r\n„mappenzug-cli BEFEHL --help“ zeigt die Optionen eines Befehls,\r\n";
  help += "„mappenzug-cli --version“ die Version des Programms.\r\n";
  return help;
}

int UsageError(std::string_view message, std::string_view usage) {
  WriteErr(std::string(message) + "\r\nAufruf: " + std::string(usage) + "\r\n");
  return kExitUsage;
}

int RunCommand(const TCommand& command, std::span<const std::string> args) {
  try {
    // --help anywhere among the command's arguments shows its usage and nothing else runs.
    for (const auto& arg : args) {
      // This runs before any parsing, so --help wins even where an option's value is expected, as
      // in "export -o --help", and beside options that are wrong.
      if (arg == "--help") {
        WriteOut("Aufruf: " + std::string(command.Usage) + "\r\n\r\n" + std::string(command.Help));
        return kExitOk;
      }
    }
    return command.Run(args);
  } catch (const TUsageError& e) {
    return UsageError(e.what(), command.Usage);
  } catch (const std::exception& e) {
    WriteErr(std::string(e.what()) + "\r\n");
    return kExitFailed;
  }
}

}  // namespace

int main() {
  const std::vector<std::string> args = CommandLineArguments();
  if (args.empty()) return UsageError("Kein Befehl angegeben.", kProgramUsage);
  if (args[0] == "--help") {
    WriteOut(ProgramHelp());
    return kExitOk;
  }
  // The version as the executable's resources state it, which is what Explorer shows too.
  if (args[0] == "--version") {
    WriteOut(OwnVersionLine() + "\r\n");
    return kExitOk;
  }
  for (const TCommand* command : kCommands)
    if (command->Name == args[0]) return RunCommand(*command, std::span(args).subspan(1));
  if (args[0].starts_with("-")) return UsageError("Unbekannte Option: " + args[0], kProgramUsage);
  return UsageError("Unbekannter Befehl: " + args[0], kProgramUsage);
}
