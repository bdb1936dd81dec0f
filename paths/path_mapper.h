#pragma once
// Path rules and the compiled longest-match mapper that turns folders of the source computer
// into folders of this one.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// One rule as the user typed it: the folder on the source computer and the folder here.
struct TPathRule {
  std::string FromPath;
  std::string ToPath;

  // Keeps both texts exactly as given; trimming happens when the mapper compiles the rule.
  static TPathRule Create(std::string AFrom, std::string ATo);
};

// Which sides of a mapping write Windows paths. The target is this computer, so it is Windows
// except where a test maps the other way.
struct TPathSides {
  bool SourceWindows = false;
  bool TargetWindows = true;
};

// The compiled rule set. A Windows side treats "/" and "\" as separators and ignores the case
// of ASCII letters; the other side separates by "/" only and compares exactly.
//
// Among the surviving rules the one with the longest source folder wins; of rules whose source
// folders are equally long, the one given last wins. A source folder that is
// a root (C:\, "/") matches every path below it, and a root target never gets its separator
// doubled: "/" to D:\ maps /Users/x to D:\Users\x.
//
// Immutable after construction and raises nothing for any input, so one mapper can serve every
// string of an import.
class TPathMapper {
public:
  struct TRule {
    // The forms of the normalised source folder compared with the start of a path: two for a
    // Windows source (with "\" and with "/", lowercased), one otherwise.
    std::vector<std::string> Variants;
    // The normalised target folder as typed, prefixed to every mapped path.
    std::string ToPath;
    // Length of the normalised source folder in UTF-16 code units: the sort key.
    std::size_t Len = 0;
  };

  TPathMapper(const std::vector<TPathRule>& ARules, TPathSides ASides);

  // This mapper with more rules on the same sides. They take part in the longest match like
  // the others; against a rule of this mapper naming an equally long source folder they lose,
  // as that one was given by the user.
  TPathMapper WithRules(const std::vector<TPathRule>& AMore) const;

  // True when no rule survived: every path maps to itself.
  bool IsIdentity() const { return FRules.empty(); }
  // Maps one path. False, with mapped empty, when no rule matches.
  bool TryMap(std::string_view s, std::string& mapped) const;
  // The mapped path, or s unchanged when no rule matches.
  std::string Map(std::string_view s) const;

  // The surviving rules in the order they are tried (longest source folder first, and among
  // equally long ones the last given first).
  const std::vector<TRule>& Rules() const { return FRules; }
  bool SourceWindows() const { return FSourceWindows; }
  bool TargetWindows() const { return FTargetWindows; }

private:
  struct TMatch {
    const TRule* Rule = nullptr;
    std::size_t RestStart = 0;  // where the unmatched rest of the path begins
    bool PrefixEndsInSeparator = false;
  };

  // The rules that survive, in the order given.
  static std::vector<TRule> Compile(const std::vector<TPathRule>& rules, TPathSides sides);
  // Puts the rules into the order they are tried; of equally long ones, the earlier first.
  void SortRules();

  TMatch FindMatch(std::string_view s) const;
  bool IsSeparator(char c) const;
  bool IsTargetSeparator(char c) const;
  // Appends rest to out with every source separator before the first U+0000 made a target one.
  void ConvertSeparators(std::string_view rest, std::string& out) const;

  std::vector<TRule> FRules;
  bool FSourceWindows;
  bool FTargetWindows;
};
