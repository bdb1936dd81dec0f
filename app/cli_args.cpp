/*
 * Turns a command's argument strings into a TArgs in one pass over them, checked against the
 * command's option table. ParseArgs files the values of each occurrence under the option's name,
 * with an empty list for a flag, so the queries afterwards are plain lookups in that map. Value
 * builds on Occurrences, which answers with a shared empty list for an option that was not given.
 */
#include "app/cli_args.h"

#include <algorithm>

#include "base/text.h"

namespace {

// Lives as long as the program, so Occurrences can return a reference to it.
const std::vector<std::vector<std::string>> kNone;

}  // namespace

const std::vector<std::vector<std::string>>& TArgs::Occurrences(std::string_view option) const {
  const auto found = FGiven.find(std::string(option));
  return found == FGiven.end() ? kNone : found->second;
}

std::string TArgs::Value(std::string_view option, std::string fallback) const {
  const auto& all = Occurrences(option);
  // A flag that was given has one occurrence with no values in it, so both levels are checked
  // before front() is used.
  if (all.empty() || all.front().empty()) return fallback;
  return all.front().front();
}

TArgs ParseArgs(std::span<const std::string> args, std::span<const TOptionSpec> options,
                std::size_t maxPositionals) {
  TArgs parsed;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" and an empty string count as plain arguments. "-5" is looked up as an option.
    if (arg.size() > 1 && arg[0] == '-') {
      const auto option = std::find_if(options.begin(), options.end(),
                                       [&](const TOptionSpec& o) { return o.Name == arg; });
      if (option == options.end()) throw TUsageError("Unbekannte Option: " + arg);
      if (!option->Repeatable && parsed.Has(arg))
        throw TUsageError("Option " + arg + " ist mehrfach angegeben.");
      const auto count = static_cast<std::size_t>(option->ValueCount);
      // With 3 arguments and the option at i = 1, 3 - 1 - 1 = 1 value is left, so an option with
      // two values fails. As i is below size(), the subtraction cannot wrap.
      if (args.size() - 1 - i < count)
        throw TUsageError(text::Format("Option %s erwartet %s.",
                                       {arg, count == 1 ? "einen Wert" : "zwei Werte"}));
      // Values are taken as they stand, even with a leading dash: "--search --json" searches for
      // the text "--json".
      const auto first = args.begin() + static_cast<std::ptrdiff_t>(i + 1);
      std::vector<std::string> values(first, first + static_cast<std::ptrdiff_t>(count));
      // Skips the values; the loop's own step then passes the last of them.
      i += count;
      parsed.FGiven[arg].push_back(std::move(values));
      continue;
    }
    if (parsed.Positionals.size() >= maxPositionals)
      throw TUsageError("Unerwartetes Argument: " + arg);
    parsed.Positionals.push_back(arg);
  }
  return parsed;
}
