/*
 * Checks how a working folder's path becomes the name of its project folder. ProjectKeyFor
 * replaces characters, ProjectKeyHash computes a short hash of the path, and ClaudeProjectKey
 * joins the two once the plain key exceeds 200 characters. ResolveProjectKey then picks between
 * that name and the folders present, which it learns through two callbacks, and ProjectKeyFits
 * tells whether a given name can belong to a path. Lengths count UTF-16 code units, so a character
 * outside the BMP counts twice.
 */
#include "paths/uPfade.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <optional>
#include <string>
#include <vector>

namespace {

TEST(ProjectKey, EveryCodeUnitButLettersAndDigitsBecomesADash) {
  struct Row {
    const char* name;
    std::string path;
    std::string key;
  };
  // Neighbouring dashes are not merged: ":" and "\" after the drive letter give the two in
  // "C--Users". The emoji takes two code units, so "/a😀b" becomes "-", "a", "--", "b".
  const std::vector<Row> rows = {
      {"Windows path", "C:\\Users\\demo\\Projekt 1", "C--Users-demo-Projekt-1"},
      {"mac path", "/Users/demo/dev", "-Users-demo-dev"},
      {"umlaut is one code unit", "C:\\Users\\Jürgen", "C--Users-J-rgen"},
      {"outside the BMP: two code units", "/a😀b", "-a--b"},
      {"empty", "", ""},
  };
  for (const auto& row : rows) EXPECT_EQ(ProjectKeyFor(row.path), row.key) << row.name;
}

// head, count times c, then tail.
std::string Repeated(std::string_view head, std::size_t count, char c, std::string_view tail = "") {
  std::string s(head);
  s.append(count, c);
  s += tail;
  return s;
}

// A path whose key is letters only after "/": key length = 1 + letters.
std::string PathWithKeyLength(std::size_t length) { return Repeated("/", length - 1, 'a'); }

// A 262-character Windows working folder.
std::string Path262() {
  // The start has 23 characters and each round adds 19, so the loop ends at 23 + 13 * 19 = 270 and
  // the resize cuts back to 262. The text is pure ASCII, so bytes and code units agree.
  std::string path = "C:\\Users\\demo\\Projekte\\";
  while (path.size() < 262) path += "Kunde-Mueller-GmbH\\";
  path.resize(262);
  return path;
}

TEST(ProjectKey, ClaudesHashOfThePath) {
  struct Row {
    const char* name;
    std::string path;
    std::string hash;
  };
  // The short rows can be redone by hand as h = 31 * h + unit, written in base 36. "a" is 97 = 2 *
  // 36 + 25, hence "2p"; "/b" is 47 * 31 + 98 = 1555, hence "177". Longer paths wrap in signed 32
  // bits. The row for -2^31 matters because its magnitude, 2147483648, does not fit into that
  // type.
  const std::vector<Row> rows = {
      {"empty path", "", "0"},
      {"one letter", "a", "2p"},
      {"no wrap yet", "/b", "177"},
      {"wraps, stays positive", "C:\\Users\\demo\\Projekt", "5904k1"},
      {"negative: its magnitude", "C:\\Work\\demo\\x", "tq2tkr"},
      {"umlaut is one code unit", "C:\\Users\\Jürgen", "xmf1bd"},
      {"outside the BMP: two code units", "/a😀b", "1oa8zx"},
      {"-2^31 gives 2^31", "/pyo\uFFED~h", "zik0zk"},
      {"262 characters", Path262(), "nmm3gt"},
  };
  for (const auto& row : rows) EXPECT_EQ(ProjectKeyHash(row.path), row.hash) << row.name;
}

TEST(ProjectKey, ClaudeShortensKeysLongerThan200Characters) {
  struct Row {
    const char* name;
    std::string path;
    std::string key;
  };
  // The limit is inclusive: 200 characters stay, 201 are cut to 200 plus "-" and the hash. In the
  // last row "/", 198 letters and the emoji give 201 units; the cut keeps the first dash of the
  // emoji, and the second dash in the expected text is the one before the hash.
  const std::vector<Row> rows = {
      {"short: the key itself", "C:\\Users\\demo\\Projekt 1", "C--Users-demo-Projekt-1"},
      {"200 characters: the key itself", PathWithKeyLength(200), Repeated("-", 199, 'a')},
      {"201 characters: prefix, dash, hash", PathWithKeyLength(201),
       Repeated("-", 199, 'a', "-") + ProjectKeyHash(PathWithKeyLength(201))},
      {"262 characters", Path262(), ProjectKeyFor(Path262()).substr(0, 200) + "-nmm3gt"},
      {"a character outside the BMP counts twice: the cut may fall between its two units",
       Repeated("/", 198, 'a', "😀"),
       Repeated("-", 198, 'a', "--") + ProjectKeyHash(Repeated("/", 198, 'a', "😀"))},
  };
  for (const auto& row : rows) EXPECT_EQ(ClaudeProjectKey(row.path), row.key) << row.name;
  // 200 for the prefix, 1 for the dash and 6 for "nmm3gt".
  EXPECT_EQ(ClaudeProjectKey(Path262()).size(), 207u);
}

TEST(ProjectKey, LongKeysTakeOnlyThisPathsFolder) {
  const std::string path = Path262();
  const std::string claude = ClaudeProjectKey(path);
  const std::string full = ProjectKeyFor(path);
  const std::string otherBuild = full.substr(0, 200) + "-x1";
  // Another project's folder with the same 200-character prefix, by Claude's rule.
  const std::string neighbour = ClaudeProjectKey(path.substr(0, 255) + "Andere");
  // The rows below rely on a neighbour that differs in its hash alone. Its path shares the first
  // 255 characters, so the 200-character prefix and the dash, 201 in all, are equal.
  ASSERT_NE(neighbour, claude);
  ASSERT_EQ(neighbour.substr(0, 201), claude.substr(0, 201));
  using Listing = std::optional<std::vector<std::string>>;
  struct Row {
    const char* name;
    std::string path;
    Listing listing;
    std::vector<std::string> owned;  // folders whose transcripts were made in path
    std::string expected;
    bool listed;  // whether the folder listing was asked for
  };
  // The rows follow the order of the decision. A key of at most 200 characters is final without a
  // listing. Otherwise Claude's name wins if it is listed, with no question about its transcripts.
  // After that, a listed folder is taken only if it both fits the path by name and was made in it,
  // and failing that Claude's name is the answer.
  const std::vector<Row> rows = {
      {"200 characters: the key itself",
       PathWithKeyLength(200),
       std::vector<std::string>{"x"},
       {},
       ProjectKeyFor(PathWithKeyLength(200)),
       false},
      {"no projects folder: Claude's name", path, std::nullopt, {}, claude, true},
      {"no folder of this path: Claude's name",
       path,
       std::vector<std::string>{"other"},
       {},
       claude,
       true},
      {"another project's folder with the prefix is not taken",
       path,
       std::vector<std::string>{neighbour},
       {},
       claude,
       true},
      {"Claude's name exists", path, std::vector<std::string>{neighbour, claude}, {}, claude, true},
      {"Claude's name needs no transcript to tell",
       path,
       std::vector<std::string>{claude},
       {"nothing"},
       claude,
       true},
      {"another build's suffix, made in this path",
       path,
       std::vector<std::string>{neighbour, otherBuild},
       {otherBuild},
       otherBuild,
       true},
      {"the full key an older import wrote, made in this path",
       path,
       std::vector<std::string>{full},
       {full},
       full,
       true},
      {"made in this path, but another prefix",
       path,
       std::vector<std::string>{"C--other"},
       {"C--other"},
       claude,
       true},
      {"the prefix compares case-sensitively",
       Repeated("/", 200, 'A'),
       std::vector<std::string>{Repeated("-", 199, 'a', "-x")},
       {Repeated("-", 199, 'a', "-x")},
       ClaudeProjectKey(Repeated("/", 200, 'A')),
       true},
  };
  for (const auto& row : rows) {
    // Set anew for each row and raised only inside the listing callback, so it shows whether
    // ResolveProjectKey asked for the listing at all.
    bool listed = false;
    const std::string result = ResolveProjectKey(
        row.path,
        [&] {
          listed = true;
          return row.listing;
        },
        [&](const std::string& name) {
          return std::find(row.owned.begin(), row.owned.end(), name) != row.owned.end();
        });
    EXPECT_EQ(result, row.expected) << row.name;
    EXPECT_EQ(listed, row.listed) << row.name;
  }
}

TEST(ProjectKey, WhichKeysFitAPath) {
  const std::string path = Path262();
  const std::string full = ProjectKeyFor(path);
  struct Row {
    const char* name;
    std::string key;
    std::string path;
    bool fits;
  };
  // The key of the long path goes on with "M" after its first 200 characters, not with a dash. It
  // therefore fits only by being the full key, a case apart from prefix, dash and a suffix of at
  // least one character. The last row swaps just the first letter of the prefix.
  const std::vector<Row> rows = {
      {"short path, its key", "C--Work-Shop", "C:\\Work\\Shop", true},
      {"short path, letter case differs", "c--Work-Shop", "C:\\Work\\Shop", false},
      {"short path, a longer name", "C--Work-Shop-x", "C:\\Work\\Shop", false},
      {"long path, Claude's name", ClaudeProjectKey(path), path, true},
      {"long path, another suffix", full.substr(0, 200) + "-abc", path, true},
      {"long path, its full key", full, path, true},
      {"long path, the prefix alone", full.substr(0, 200), path, false},
      {"long path, prefix and dash without suffix", full.substr(0, 200) + "-", path, false},
      {"long path, another prefix", std::string(1, 'x').append(full, 1, 199).append("-abc"), path,
       false},
  };
  for (const auto& row : rows) EXPECT_EQ(ProjectKeyFits(row.key, row.path), row.fits) << row.name;
}

}  // namespace
