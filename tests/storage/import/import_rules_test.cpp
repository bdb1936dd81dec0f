// The import's rules that need no files: the proposed rule and account, the metadata as it is
// written, which entries count as JSON, the backup folder's name, deletion markers and which
// names from a package are taken as plain local names.
#include <gtest/gtest.h>

#include "base/error.h"
#include "storage/check/session_rewrite.h"
#include "storage/import/import.h"
#include "storage/import/import_preview.h"
#include "storage/local/locations.h"
#include "storage/package/entry_names.h"
#include "storage/package/manifest.h"
#include "tests/support/test_helpers.h"

namespace {

// Returns an owning pointer because TManifest::Sessions holds unique_ptrs. The two ids are what
// the account choice compares; the session's other members keep their defaults.
std::unique_ptr<TManifestSession> Session(std::string account, std::string org) {
  auto s = std::make_unique<TManifestSession>();
  s->AccountId = std::move(account);
  s->OrgId = std::move(org);
  return s;
}

TEST(ImportPreview, DefaultRuleIsSourceHomeToLocalHome) {
  TManifest manifest;
  manifest.SourceHome = "/Users/demo";
  TLocations loc;
  loc.Home = "C:\\Users\\jürgen";
  // Both homes go into the rule as given: the source keeps its forward slashes, the target its
  // backslashes and umlaut.
  const auto rules = DefaultPathRules(manifest, loc);
  ASSERT_EQ(rules.size(), 1u);
  EXPECT_EQ(rules[0].FromPath, "/Users/demo");
  EXPECT_EQ(rules[0].ToPath, "C:\\Users\\jürgen");
  // Proposed also when empty; the mapper drops it.
  manifest.SourceHome = "";
  EXPECT_EQ(DefaultPathRules(manifest, loc).size(), 1u);
  // An empty FromPath names no folder to map, so the mapper made from this single rule must change
  // nothing.
  EXPECT_TRUE(TPathMapper(DefaultPathRules(manifest, loc), {.SourceWindows = false}).IsIdentity());
}

// The result is an index into the given list. Without a match it falls back to 0, and it is -1
// when the list is empty, so a caller must test for -1 before indexing.
TEST(ImportPreview, PreferredAccountIndex) {
  // acc-2/org-2 stands at 1 and 2 on purpose: an expected 1 shows that the first of equal accounts
  // is taken.
  const std::vector<TAccountDir> accounts = {
      {"acc-1", "org-1", "", 0}, {"acc-2", "org-2", "", 0}, {"acc-2", "org-2", "", 0}};
  struct Row {
    const char* name;
    std::vector<std::pair<std::string, std::string>> sessions;
    std::vector<TAccountDir> accounts;
    std::int32_t expected;
  };
  // In the row where the first session decides, acc-9/org-9 matches nothing and the second session
  // would give 1. The expected 0 shows that later sessions are not consulted.
  const Row rows[] = {
      {"no accounts", {{"acc-2", "org-2"}}, {}, -1},
      {"no accounts, no sessions", {}, {}, -1},
      {"no sessions", {}, accounts, 0},
      {"first match wins", {{"acc-2", "org-2"}, {"acc-1", "org-1"}}, accounts, 1},
      {"only the first session decides", {{"acc-9", "org-9"}, {"acc-2", "org-2"}}, accounts, 0},
      {"organisation must match too", {{"acc-2", "org-1"}}, accounts, 0},
      {"case-sensitive", {{"ACC-2", "org-2"}}, accounts, 0},
  };
  for (const auto& row : rows) {
    TManifest manifest;
    // Keeps the row's order, which matters because the first session decides.
    for (const auto& [a, o] : row.sessions) manifest.Sessions.push_back(Session(a, o));
    EXPECT_EQ(PreferredAccountIndex(manifest, row.accounts), row.expected) << row.name;
  }
}

// Both editions' trees listed: the installed edition's accounts are the candidates.
TEST(ImportPreview, PreferredAccountOfTheInstalledEdition) {
  // The organisation is the same throughout, so account and edition alone tell the entries apart.
  const auto dir = [](const char* account, TEdition edition) {
    return TAccountDir{account, "org", "", 0, edition};
  };
  // Classic accounts stand at 0 and 1, Store accounts at 2 and 3. The expected values count in
  // this whole list, not in a list filtered by edition.
  const std::vector<TAccountDir> both = {
      dir("acc-1", TEdition::Classic), dir("acc-2", TEdition::Classic),
      dir("acc-1", TEdition::Store), dir("acc-3", TEdition::Store)};
  const std::vector<TAccountDir> classicOnly = {dir("acc-1", TEdition::Classic)};
  struct Row {
    const char* name;
    const char* sessionAccount;  // null: a package without sessions
    const std::vector<TAccountDir>* accounts;
    TEdition installed;
    std::int32_t expected;
  };
  // For example, acc-2 exists at 1 but is Classic. With Store installed it is no candidate, so the
  // first Store account, 2, is proposed rather than the match in the other edition.
  const Row rows[] = {
      {"same login in both: the installed edition's", "acc-1", &both, TEdition::Store, 2},
      {"no match: the installed edition's first", "acc-2", &both, TEdition::Store, 2},
      {"match in the installed edition", "acc-3", &both, TEdition::Store, 3},
      {"installed classic", "acc-1", &both, TEdition::Classic, 0},
      {"no sessions: the installed edition's first", nullptr, &both, TEdition::Store, 2},
      {"unnamed: all accounts as before", "acc-3", &both, TEdition::Unnamed, 3},
      {"installed edition without accounts: all", "acc-1", &classicOnly, TEdition::Store, 0},
  };
  for (const auto& row : rows) {
    TManifest manifest;
    // The null test must come first: Session takes std::string, which must not be constructed from
    // a null pointer.
    if (row.sessionAccount) manifest.Sessions.push_back(Session(row.sessionAccount, "org"));
    EXPECT_EQ(AccountToSelect(*row.accounts, "", &manifest, row.installed), row.expected)
        << row.name;
  }
  const TManifest empty;
  // The remembered id carries its edition, since acc-1/org exists in both trees. Without it, this
  // empty manifest would give 2, the first Store account.
  EXPECT_EQ(AccountToSelect(both, "classic:acc-1/org", &empty, TEdition::Store), 0)
      << "a remembered choice beats the installed edition";
}

// Three sources in order of precedence: the remembered id, then the package's proposal, then -1
// for no selection. A remembered id that is no longer listed counts as none.
TEST(ImportPreview, AccountToSelect) {
  // The duplicates at 1 and 2 show a difference from PreferredAccountIndex: a remembered id
  // selects the last of them, 2, where a package's session selects the first.
  const std::vector<TAccountDir> accounts = {
      {"acc-1", "org-1", "a", 0}, {"acc-2", "org-2", "b", 0}, {"acc-2", "org-2", "c", 0}};
  TManifest manifest;
  manifest.Sessions.push_back(Session("acc-1", "org-1"));
  struct Row {
    const char* name;
    const char* remembered;
    // Null stands for no package, which differs from a package without sessions: the former gives
    // -1, the latter still proposes an account.
    const TManifest* manifest;
    std::int32_t expected;
  };
  const Row rows[] = {
      {"remembered: the last of that id, over the package", "acc-2/org-2", &manifest, 2},
      {"remembered, no package", "acc-2/org-2", nullptr, 2},
      {"unknown remembered: the package proposes", "acc-9/org-9", &manifest, 0},
      {"nothing remembered, no package", "", nullptr, -1},
      {"nothing remembered: the package proposes", "", &manifest, 0},
  };
  for (const auto& row : rows)
    EXPECT_EQ(AccountToSelect(accounts, row.remembered, row.manifest), row.expected) << row.name;
}

TEST(ImportRules, RewriteSessionJson) {
  const TPathMapper mapper({TPathRule::Create("/Users/demo", "C:\\Users\\demo")},
                           {.SourceWindows = false});
  // Without rules no path changes, so the rows that use this mapper show the effect of the
  // rewriting alone.
  const TPathMapper identity({}, {.SourceWindows = false});
  struct Row {
    const char* name;
    std::string input;
    const TPathMapper* mapper;
    std::string expected;
  };
  // Numbers must be copied as text: read as a double and printed again, 1.50 would lose its zero.
  // The emoji lies above U+FFFF and so becomes two escapes, a surrogate pair. A mapped path is
  // written with raw UTF-8, while the unmapped title beside it is escaped.
  const Row rows[] = {
      {"members removed, first of each only, order kept",
       R"({"a":1,"bridgeSessionIds":[1],"chromeTabGroupId":2,"terminalClaudeTabOrdinal":3,)"
       R"("chromeTabGroupId":4,"z":null})",
       &identity, R"({"a":1,"chromeTabGroupId":4,"z":null})"},
      {"compact, numbers as written, non-ASCII as upper-case escapes",
       "{ \"title\" : \"März 😀\\/\\u001f\\t\", \"n\" : [1.50, -0E+2, true] }", &identity,
       R"({"title":"M\u00E4rz \uD83D\uDE00/\u001F\t","n":[1.50,-0E+2,true]})"},
      {"cwd rewritten with raw UTF-8, other strings keep their escapes",
       "{\"cwd\":\"/Users/demo/café\",\"title\":\"café\"}", &mapper,
       "{\"cwd\":\"C:\\\\Users\\\\demo\\\\café\",\"title\":\"caf\\u00E9\"}"},
      {"byte-order mark skipped", "\xEF\xBB\xBF{\"a\":\"/Users/demo\"}", &mapper,
       R"({"a":"C:\\Users\\demo"})"},
      // Regression: the catalogue lists such a session, so the import must take it too.
      {"a bad byte reads as U+FFFD", "{\"title\":\"M\xFCller\",\"cwd\":\"/Users/demo\"}", &mapper,
       R"({"title":"M\uFFFDller","cwd":"C:\\Users\\demo"})"},
  };
  for (const auto& row : rows)
    EXPECT_EQ(RewriteSessionJson(row.input, *row.mapper), row.expected) << row.name;

  // The first two are valid JSON but not objects; the others are cut off, empty, or followed by
  // further text. The same message covers them all.
  for (const std::string bad : {"[1,2]", "\"x\"", "{\"a\":", "", "{} x"})
    EXPECT_THROW_MSG(RewriteSessionJson(bad, mapper), TError,
                     "Sitzungseintrag ist kein gültiges JSON.")
        << bad;
}

TEST(ImportRules, JsonFilesBackupNamesAndMarkers) {
  // The ending is compared without regard to letter case, in subfolders too, and a name that is
  // nothing but the ending counts.
  for (const char* name : {"a.json", "a.jsonl", "sub/B.JSON", "x.JsonL", ".json"})
    EXPECT_TRUE(IsJsonFile(name)) << name;
  // The ending must be complete, stand last and include its dot.
  for (const char* name : {"a.json.txt", "a.jsonx", "json", "a.jso", "a_json"})
    EXPECT_FALSE(IsJsonFile(name)) << name;

  EXPECT_EQ(BackupFolderName({2026, 12, 14, 10, 45, 12}), "mappenzug-20261214-104512");
  // Single digits are padded with zeros. The fixed width makes the names sort by time.
  EXPECT_EQ(BackupFolderName({2027, 1, 2, 3, 4, 5}), "mappenzug-20270102-030405");

  // A leading "local_" is replaced by "deleted_". An id without exactly that prefix is kept whole,
  // so "Local_abc" keeps its own.
  EXPECT_EQ(DeletionMarkerName("local_abc"), "deleted_abc");
  EXPECT_EQ(DeletionMarkerName("abc"), "deleted_abc");
  EXPECT_EQ(DeletionMarkerName("Local_abc"), "deleted_Local_abc");
  EXPECT_EQ(DeletionMarkerName("local_"), "deleted_");
}

TEST(ImportRules, PlainNames) {
  struct Row {
    const char* name;
    // A std::string rather than a const char*, so that the NUL row can hold all three bytes; a C
    // string would end after "a" and pass as plain.
    std::string value;
    bool plain;
    // Allows several components separated by "/", where each must itself be plain. "a/b" passes
    // here but not as a single name, while "a//b" fails on its empty middle component.
    bool plainRelative;
  };
  // Backslash and colon are refused in both forms because Windows reads them as a separator and as
  // a drive or stream mark, even if the source computer allowed them in names.
  const Row rows[] = {
      {"ordinary id", "local_6f1d2c3b-8a4e", true, true},
      {"dots inside", "a..b", true, true},
      {"non-ASCII", "Jürgen", true, true},
      {"empty", "", false, false},
      {"dot", ".", false, false},
      {"dot dot", "..", false, false},
      {"slash", "a/b", false, true},
      {"leading slash", "/etc", false, false},
      {"trailing slash", "a/", false, false},
      {"double slash", "a//b", false, false},
      {"dot component", "a/./b", false, false},
      {"dot-dot component", "a/../b", false, false},
      {"backslash", "a\\b", false, false},
      {"drive letter", "C:", false, false},
      {"stream name", "a:b", false, false},
      {"line feed", "a\nb", false, false},
      {"NUL", std::string("a\0b", 3), false, false},
      {"deep relative name", "tool-results/x/y.txt", false, true},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(IsPlainName(row.value), row.plain) << row.name;
    EXPECT_EQ(IsPlainRelativeName(row.value), row.plainRelative) << row.name;
  }
}

}  // namespace
