/*
 * Tests the checks that keep a path rule from pointing to a folder that is not complete on a
 * Windows computer. IsFullWindowsFolder judges a single text, and HasRelativeTarget applies that
 * question to rules that have both a source and a target. RelativeTargetProblems,
 * RelativeTargetsText and RequireFullTargets report the same refused rules as a list, as one text
 * and as a TError.
 */
#include "paths/rule_target.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/error.h"
#include "tests/support/test_helpers.h"

namespace {

TEST(RuleTarget, FullWindowsFolders) {
  struct Row {
    const char* name;
    const char* folder;
    bool full;
  };
  // Full means a drive letter, colon and separator, or two separators followed by a server,
  // another separator and a share. "D:" and "D:neu" fail because they depend on the current folder
  // of that drive, "\Projekte" because it depends on the current drive. Blanks around the text do
  // not count.
  const Row rows[] = {
      {"drive root", "C:\\", true},
      {"drive root with slash", "c:/", true},
      {"folder on a drive", "D:\\Projekte\\neu", true},
      {"blanks around", "  C:\\x  ", true},
      {"share", "\\\\server\\share", true},
      {"folder on a share", "\\\\server\\share\\a", true},
      {"share with slashes", "//server/share", true},
      {"one letter: the issue's X", "X", false},
      {"relative folder", "Projekte\\neu", false},
      {"drive without separator: its current folder", "D:", false},
      {"drive and relative rest", "D:neu", false},
      {"root of the current drive", "\\Projekte", false},
      {"server without share", "\\\\server", false},
      {"server and separator only", "\\\\server\\", false},
      {"no server", "\\\\\\share", false},
      {"a Mac folder", "/Users/demo", false},
      {"empty", "", false},
  };
  for (const Row& row : rows) EXPECT_EQ(IsFullWindowsFolder(row.folder), row.full) << row.name;
}

TEST(RuleTarget, TrailingSeparatorsGoButARootKeepsItsOwn) {
  struct Row {
    const char* name;
    const char* folder;
    const char* expected;
  };
  // The whole run goes, whichever separators it mixes: "D:\a/\/" loses three characters. At a
  // drive root one separator has to stay, because "C:" alone would no longer be a full folder.
  const Row rows[] = {
      {"one backslash", "C:\\Projekte\\", "C:\\Projekte"},
      {"mixed run", "D:\\a/\\/", "D:\\a"},
      {"none", "C:\\a", "C:\\a"},
      {"drive root", "C:\\", "C:\\"},
      {"drive root with more", "C:\\\\", "C:\\"},
      {"a Mac folder", "/Users/demo/", "/Users/demo"},
  };
  for (const Row& row : rows)
    EXPECT_EQ(WithoutTrailingSeparators(row.folder), row.expected) << row.name;
}

TEST(RuleTarget, OnlyRulesThatCountAreRefused) {
  struct Row {
    const char* name;
    TPathRule rule;
    bool refused;
  };
  // A rule with a blank side is not refused even if its target is "X", as it has no effect on any
  // path. The mapper drops such rules too.
  const Row rows[] = {
      {"relative target", TPathRule::Create("/Users/demo", "X"), true},
      {"full target", TPathRule::Create("/Users/demo", "C:\\Users\\jana"), false},
      {"blank source: no rule", TPathRule::Create("  ", "X"), false},
      {"blank target: no rule", TPathRule::Create("/Users/demo", " "), false},
  };
  for (const Row& row : rows) EXPECT_EQ(HasRelativeTarget(row.rule), row.refused) << row.name;
}

TEST(RuleTarget, ProblemsNameEachRefusedRule) {
  // The first rule is complete and must not appear in any message. The second carries blanks
  // around both sides, which the expected text shows trimmed.
  const std::vector<TPathRule> rules = {TPathRule::Create("C:\\Users\\demo", "C:\\Users\\jana"),
                                        TPathRule::Create(" /Users/demo ", " X "),
                                        TPathRule::Create("/Volumes/Daten", "D:")};
  const std::string first =
      "Die Regel „/Users/demo“ → „X“ hat kein vollständiges Ziel: Der Pfad auf diesem PC muss "
      "mit einem Laufwerk (C:\\) oder einer Freigabe (\\\\Server\\Freigabe) beginnen.";
  const std::string second =
      "Die Regel „/Volumes/Daten“ → „D:“ hat kein vollständiges Ziel: Der Pfad auf diesem PC "
      "muss mit einem Laufwerk (C:\\) oder einer Freigabe (\\\\Server\\Freigabe) beginnen.";
  EXPECT_EQ(RelativeTargetProblems(rules), (std::vector<std::string>{first, second}));
  // The joined text puts a line break of "\r\n" between the messages and none after the last. With
  // nothing refused it is empty.
  EXPECT_EQ(RelativeTargetsText(rules), first + "\r\n" + second);
  EXPECT_EQ(RelativeTargetsText({rules[0]}), "");
  // The exception carries exactly the joined text, so all refused rules show up at once and not
  // just the first.
  EXPECT_THROW_MSG(RequireFullTargets(rules), TError, first + "\r\n" + second);
  EXPECT_NO_THROW(RequireFullTargets({rules[0]}));
}

}  // namespace
