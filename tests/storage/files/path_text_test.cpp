// Path forms, joins, folder parts and name patterns: pure text rules, the same in both trees.
#include <gtest/gtest.h>

#include "base/error.h"
#include "storage/files/fs.h"
#include "tests/support/test_helpers.h"

namespace {

// Feeds tables of inputs to the path functions and compares the resulting text; no file or folder
// is touched, so the paths need not exist. The tests for making, joining and splitting paths share
// this row type, while the pattern test has its own with a yes or no answer. Functions with one
// argument use only the first input and leave the second empty. The row's name is printed with a
// failure.
struct Row {
  const char* name;
  std::string a;
  std::string b;
  std::string expected;
};

TEST(PathText, ToLongPath) {
  const Row rows[] = {
      {"forward slashes", "C:/Work/demo", "", "\\\\?\\C:\\Work\\demo"},
      {"drive path", "C:\\Users\\demo", "", "\\\\?\\C:\\Users\\demo"},
      {"unc with slashes", "//server/share/a", "", "\\\\?\\UNC\\server\\share\\a"},
      {"unc", "\\\\server\\share\\x", "", "\\\\?\\UNC\\server\\share\\x"},
      {"already long", "\\\\?\\C:\\x", "", "\\\\?\\C:\\x"},
      {"dots kept", "C:\\a\\..\\b", "", "\\\\?\\C:\\a\\..\\b"},
      {"relative kept", "rel\\x", "", "\\\\?\\rel\\x"},
  };
  for (const auto& row : rows) EXPECT_EQ(ToLongPath(row.a), row.expected) << row.name;
}

TEST(PathText, JoinPath) {
  const Row rows[] = {
      {"slashes in name", "C:\\x", "a/b.txt", "C:\\x\\a\\b.txt"},
      {"base ends in separator", "C:\\x\\", "a", "C:\\x\\a"},
      {"empty name", "C:\\x", "", "C:\\x\\"},
  };
  for (const auto& row : rows) EXPECT_EQ(JoinPath(row.a, row.b), row.expected) << row.name;
}

// In contrast to JoinPath, a name that is rooted replaces the base, an empty name returns the base
// unchanged, and slashes stay as written. No separator follows a bare drive: C: and x give C:x, a
// path relative to that drive's current folder.
TEST(PathText, CombinePath) {
  const Row rows[] = {
      {"plain", "C:\\x", "y", "C:\\x\\y"},
      {"rooted drive name wins", "C:\\x", "D:\\y", "D:\\y"},
      {"drive only base", "C:", "x", "C:x"},
      {"empty base", "", "x", "x"},
      {"empty name", "C:\\x", "", "C:\\x"},
      {"base ends in backslash", "C:\\cfg\\", "projects", "C:\\cfg\\projects"},
      {"base ends in slash", "C:/cfg/", "projects", "C:/cfg/projects"},
      {"name rooted by slash", "C:\\x", "/y", "/y"},
      {"name rooted by backslash", "C:\\x", "\\y", "\\y"},
      {"long name", "C:\\x", "\\\\?\\D:\\y", "\\\\?\\D:\\y"},
      {"separators inside name kept", "C:\\x", "a/b", "C:\\x\\a/b"},
      {"wildcards allowed", "C:\\x", "*.json", "C:\\x\\*.json"},
      {"long base", "\\\\?\\C:\\x", "y", "\\\\?\\C:\\x\\y"},
  };
  for (const auto& row : rows) EXPECT_EQ(CombinePath(row.a, row.b), row.expected) << row.name;
}

// The message quotes the part that holds the forbidden character, base or name, not the combined
// path.
TEST(PathText, CombinePathRejectsCharactersNoPathMayHold) {
  const Row rows[] = {
      {"quote in name", "C:\\x", "a\"b", "Ungültige Zeichen im Pfad: a\"b"},
      {"pipe in base", "C:\\x|y", "a", "Ungültige Zeichen im Pfad: C:\\x|y"},
      {"control character", "C:\\x", std::string("a\tb"), "Ungültige Zeichen im Pfad: a\tb"},
      {"angle bracket", "C:\\x", "<a>", "Ungültige Zeichen im Pfad: <a>"},
  };
  for (const auto& row : rows)
    EXPECT_THROW_MSG(CombinePath(row.a, row.b), TError, row.expected) << row.name;
}

// The text is cut at the last backslash, which stays only when it belongs to a drive root. Without
// a backslash the cut falls behind the drive's colon, so C:/a/b gives C:, and a bare name gives
// nothing.
TEST(PathText, ParentFolder) {
  const Row rows[] = {
      {"below drive root keeps its separator", "C:\\a", "", "C:\\"},
      {"nested", "C:\\a\\b", "", "C:\\a"},
      {"drive relative", "C:a", "", "C:"},
      {"file", "C:\\a\\b\\f.txt", "", "C:\\a\\b"},
      {"unc", "\\\\server\\share\\x", "", "\\\\server\\share"},
      {"no separator", "name", "", ""},
      {"slash not looked for", "C:/a/b", "", "C:"},
      {"long form", "\\\\?\\C:\\a\\b", "", "\\\\?\\C:\\a"},
  };
  for (const auto& row : rows) EXPECT_EQ(ParentFolder(row.a), row.expected) << row.name;
}

// The star stands for any run of characters, also an empty one. For local_a.json.json a star that
// stops at a leaves a second .json over, so it must be extended to a.json before the end fits.
TEST(PathText, MatchesPatternComparesWholeNameIgnoringAsciiCase) {
  struct MatchRow {
    const char* name;
    const char* fileName;
    const char* pattern;
    bool expected;
  };
  const MatchRow rows[] = {
      {"metadata file", "local_abc.json", "local_*.json", true},
      {"upper case", "LOCAL_X.JSON", "local_*.json", true},
      {"backup copy", "local_x.json.bak", "local_*.json", false},
      {"deletion marker", "deleted_x.json", "local_*.json", false},
      {"empty star", "local_.json", "local_*.json", true},
      {"transcript", "a.b.jsonl", "*.jsonl", true},
      {"json is no transcript", "a.json", "*.jsonl", false},
      {"store package", "Claude_pzs8sxrjxfjjc", "Claude*", true},
      {"store package lower", "claude_b", "Claude*", true},
      {"prefix elsewhere", "MyClaude", "Claude*", false},
      {"star backtracks", "local_a.json.json", "local_*.json", true},
  };
  for (const auto& row : rows)
    EXPECT_EQ(MatchesPattern(row.fileName, row.pattern), row.expected) << row.name;
}

}  // namespace
