#pragma once
// The command line of one command: its options (names in English, each with a fixed number of
// values) and its plain arguments. Anything the command does not know is a usage error.
#include <map>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Wrong usage: the message says what was wrong; the caller adds the command's usage line.
class TUsageError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

struct TOptionSpec {
  std::string_view Name;  // with its dashes: "--search"
  int ValueCount = 0;     // values that follow the option
  bool Repeatable = false;
};

class TArgs {
public:
  std::vector<std::string> Positionals;  // plain arguments in order

  bool Has(std::string_view option) const { return FGiven.contains(std::string(option)); }
  // The values of every occurrence of an option, in order.
  const std::vector<std::vector<std::string>>& Occurrences(std::string_view option) const;
  // The first value of the option's first occurrence, or the fallback.
  std::string Value(std::string_view option, std::string fallback = {}) const;

private:
  friend TArgs ParseArgs(std::span<const std::string>, std::span<const TOptionSpec>, std::size_t);
  std::map<std::string, std::vector<std::vector<std::string>>> FGiven;
};

// Parses the arguments after the command's name. Throws TUsageError for an unknown option, a
// missing value, a repeated option that may occur once, or more than maxPositionals plain
// arguments.
TArgs ParseArgs(std::span<const std::string> args, std::span<const TOptionSpec> options,
                std::size_t maxPositionals);
