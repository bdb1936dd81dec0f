/*
 * Checks how a project path becomes the key that names its folder, counting in UTF-16 code units.
 * ProjectKeyFor is a plain character replacement, while ResolveProjectKey also consults a folder
 * listing, supplied by a callback, once the key is longer than 200 characters.
 */
#include "paths/uPfade.h"

#include <gtest/gtest.h>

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
  // The umlaut takes two bytes in UTF-8 but gives one dash, and the emoji takes four bytes but
  // gives two, so neither bytes nor whole characters are the unit.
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

TEST(ProjectKey, LongKeysAreLookedUpAmongTheProjectFolders) {
  const std::string key201 = ProjectKeyFor(PathWithKeyLength(201));
  // A folder matches a long key when it starts with the key's first 200 characters and a dash. The
  // name cut at exactly 200, or continued with "x", therefore does not match in the rows below.
  const std::string prefix = key201.substr(0, 200) + "-";
  using Listing = std::optional<std::vector<std::string>>;
  struct Row {
    const char* name;
    std::string path;
    Listing listing;
    std::string expected;
    bool listed;  // whether the folder listing was asked for
  };
  // The last row has 199 ASCII characters and one emoji: 201 units, so the listing is asked for,
  // although it would be 200 if whole characters were counted.
  const std::vector<Row> rows = {
      {"200 characters: the key itself", PathWithKeyLength(200), std::vector<std::string>{"x"},
       ProjectKeyFor(PathWithKeyLength(200)), false},
      {"201 characters, no projects folder", PathWithKeyLength(201), std::nullopt, key201, true},
      {"201 characters, no matching folder", PathWithKeyLength(201),
       std::vector<std::string>{"-aaa", key201.substr(0, 200), prefix.substr(0, 200) + "x"}, key201,
       true},
      {"first matching folder in listing order", PathWithKeyLength(201),
       std::vector<std::string>{"other", prefix + "zz9", prefix + "aa1"}, prefix + "zz9", true},
      {"the prefix compares case-sensitively", Repeated("/", 200, 'A'),
       std::vector<std::string>{Repeated("-", 199, 'a', "-x")}, Repeated("-", 200, 'A'), true},
      {"character outside the BMP counts twice", Repeated("/", 198, 'a', "😀"),
       std::vector<std::string>{}, Repeated("-", 198, 'a', "--"), true},
  };
  for (const auto& row : rows) {
    // Records whether the callback ran, because a key of up to 200 characters must resolve without
    // asking for the listing.
    bool listed = false;
    const std::string result = ResolveProjectKey(row.path, [&] {
      listed = true;
      return row.listing;
    });
    EXPECT_EQ(result, row.expected) << row.name;
    EXPECT_EQ(listed, row.listed) << row.name;
  }
}

}  // namespace
