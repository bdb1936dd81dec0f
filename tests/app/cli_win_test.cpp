// mappenzug-cli.exe started as its own process on real folder trees: what it prints on
// standard output and standard error, and its exit codes.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "base/json.h"
#include "system/handle_win.h"
#include "system/wide_win.h"
#include "tests/app/cli_run_win.h"
#include "tests/storage/win_util.h"
#include "tests/support/test_helpers.h"

namespace {

using clitest::RunCli;
using clitest::TRun;
using wintest::PutFile;

// A small tree of Claude's data, and the environment pointing the program at it.
class CliFixture : public ::testing::Test {
protected:
  // Sets the paths but creates no folders of Claude's, so a test that calls neither Demo nor
  // Session starts without any data.
  void SetUp() override {
    app = temp.Str() + "\\app";
    config = temp.Str() + "\\home\\.claude";
    env.Set("MAPPENZUG_APPDIR", app.c_str());
    env.Set("MAPPENZUG_CONFIGDIR", config.c_str());
    env.Set("MAPPENZUG_HOME", (temp.Str() + "\\home").c_str());
  }
  // The id joins account and organisation with a backslash, as in a path; the program prints the
  // same pair with a slash, as in acc-1/org-1.
  std::string OrgDir(const std::string& id) const { return app + "\\claude-code-sessions\\" + id; }
  // The file name comes from id, but the JSON is written as given, so its sessionId has to be kept
  // in step by the caller.
  void Session(const std::string& accountOrg, const std::string& id, const std::string& json) {
    PutFile(OrgDir(accountOrg) + "\\local_" + id + ".json", json);
  }
  // The content is a run of x, not JSON lines; the tests here use a transcript for its place and
  // its size.
  void Transcript(const std::string& key, const std::string& id, std::size_t size) {
    PutFile(config + "\\projects\\" + key + "\\" + id + ".jsonl", std::string(size, 'x'));
  }
  // Three sessions that differ where the list has to choose. By time the order is b, c, a, which
  // is neither the order of writing nor that of the accounts.
  void Demo() {
    Session(
        "acc-1\\org-1", "a",
        R"({"sessionId":"local_a","title":"Bericht \u00fcber Ums\u00e4tze M\u00e4rz",)"
        R"("cwd":"C:\\Users\\demo\\Berichte","lastActivityAt":1700000000000,"cliSessionId":"t-a"})");
    // Archived and with a Mac path, so it is missing from a plain list, and its project name must
    // come from a path with slashes.
    Session("acc-1\\org-1", "b",
            R"({"sessionId":"local_b","title":"Webshop","cwd":"/Users/demo/Code/webshop",)"
            R"("lastActivityAt":1720000000000,"isArchived":true,"cliSessionId":"t-b"})");
    // The gaps are deliberate test data: an empty title, a trailing backslash in cwd, createdAt in
    // place of lastActivityAt, and no cliSessionId, hence no transcript.
    Session("acc-2\\org-2", "c",
            R"({"sessionId":"local_c","title":"","cwd":"C:\\Work\\","createdAt":1710000000000})");
    // Listed as 999 KB, which shows that a KB counts 1000 bytes here; divided by 1024 it would be
    // about 976.
    Transcript("C--Users-demo-Berichte", "t-a", 999000);
    Transcript("-Users-demo-Code-webshop", "t-b", 10);
  }

  testsupport::TempDir temp;
  wintest::TEnvGuard env;
  std::string app;
  std::string config;
};

// Ends the error text of a wrong list call and begins the output of list --help.
const std::string kListUsage =
    "Aufruf: mappenzug-cli list [--archived] [--search TEXT] [--json]\r\n";

TEST_F(CliFixture, Help) {
  const TRun program = RunCli({"--help"});
  EXPECT_EQ(program.exitCode, 0u);
  EXPECT_TRUE(program.out.starts_with("mappenzug-cli – ")) << program.out;
  // The line break and the padding fix the layout too: the command names start a line and fill a
  // column of ten characters.
  EXPECT_NE(program.out.find("\r\n  list      "), std::string::npos) << program.out;
  EXPECT_NE(program.out.find("\r\n  accounts  "), std::string::npos) << program.out;
  EXPECT_EQ(program.err, "");

  // Help wins over the other options on the line: the usage is printed, not a JSON list.
  const TRun list = RunCli({"list", "--json", "--help"});
  EXPECT_EQ(list.exitCode, 0u);
  EXPECT_TRUE(list.out.starts_with(kListUsage + "\r\n")) << list.out;
  EXPECT_NE(list.out.find("--search TEXT"), std::string::npos);

  const TRun accounts = RunCli({"accounts", "--help"});
  EXPECT_EQ(accounts.exitCode, 0u);
  EXPECT_TRUE(accounts.out.starts_with("Aufruf: mappenzug-cli accounts [--json]\r\n"));
}

// A usage error ends with 2, leaves standard output empty and puts two lines on standard error:
// what is wrong, then the usage. The usage is the command's once a command is known, otherwise the
// program's.
TEST_F(CliFixture, UsageErrors) {
  const std::string programUsage = "Aufruf: mappenzug-cli BEFEHL [OPTIONEN]\r\n";
  struct Row {
    const char* name;
    std::vector<std::string> args;
    std::string err;
  };
  const Row rows[] = {
      {"no command", {}, "Kein Befehl angegeben.\r\n" + programUsage},
      {"unknown command", {"lsit"}, "Unbekannter Befehl: lsit\r\n" + programUsage},
      {"option without command", {"--json"}, "Unbekannte Option: --json\r\n" + programUsage},
      {"unknown option", {"list", "--bogus"}, "Unbekannte Option: --bogus\r\n" + kListUsage},
      {"missing value",
       {"list", "--search"},
       "Option --search erwartet einen Wert.\r\n" + kListUsage},
      {"repeated option",
       {"list", "--json", "--json"},
       "Option --json ist mehrfach angegeben.\r\n" + kListUsage},
      {"stray argument", {"list", "extra"}, "Unerwartetes Argument: extra\r\n" + kListUsage},
      {"option of another command",
       {"accounts", "--archived"},
       "Unbekannte Option: --archived\r\nAufruf: mappenzug-cli accounts [--json]\r\n"},
  };
  for (const auto& row : rows) {
    const TRun run = RunCli(row.args);
    // EXPECT with the row's name lets the remaining rows run after a failure and tells which one
    // failed.
    EXPECT_EQ(run.exitCode, 2u) << row.name;
    EXPECT_EQ(run.err, row.err) << row.name;
    EXPECT_EQ(run.out, "") << row.name;
  }
}

// The expected times are Central European: 1710000000000 is 16:00 UTC and shows as 17:00 in March,
// 1720000000000 is 09:46 UTC and shows as 11:46 in July.
TEST_F(CliFixture, ListAsText) {
  Demo();
  // Without --archived, local_b is left out. The other two come newest first, and local_c is
  // placed by its createdAt.
  const TRun current = RunCli({"list"});
  EXPECT_EQ(current.exitCode, 0u);
  EXPECT_EQ(current.err, "");
  // Columns padded to their widest text (umlauts count as one character).
  EXPECT_EQ(current.out,
            "Titel                      Projekt   Zuletzt aktiv     Größe    "
            "Status        Sitzungs-ID\r\n"
            "Ohne Titel                 Work      09.03.2024 17:00  79 Byte  ohne Verlauf  "
            "local_c\r\n"
            "Bericht über Umsätze März  Berichte  14.11.2023 23:13  "
            "999 KB                 local_a\r\n");

  // The term is trimmed and matched without regard to case, so "  WEB " finds Webshop.
  const TRun archived = RunCli({"list", "--archived", "--search", "  WEB "});
  EXPECT_EQ(archived.exitCode, 0u);
  // The columns are narrower than in the full list above, since the widths come from the rows that
  // matched.
  EXPECT_NE(archived.out.find("\r\nWebshop  webshop  03.07.2024 11:46  "), std::string::npos)
      << archived.out;
  EXPECT_NE(archived.out.find("archiviert  local_b\r\n"), std::string::npos) << archived.out;
  // --archived adds archived sessions to the others, so it is the search that keeps local_a out.
  EXPECT_EQ(archived.out.find("local_a"), std::string::npos);

  // Letter case is ignored for umlauts too; a search that finds nothing says so.
  const TRun umlaut = RunCli({"list", "--search", "ÜBER UMSÄTZE"});
  EXPECT_NE(umlaut.out.find("local_a"), std::string::npos) << umlaut.out;
  const TRun none = RunCli({"list", "--search", " nirgends "});
  EXPECT_EQ(none.exitCode, 0u);
  // The note goes to standard error and the output stays empty, without even a header row. The
  // term is quoted in its trimmed form.
  EXPECT_EQ(none.out, "");
  EXPECT_EQ(none.err, "Keine Sitzung passt zu „nirgends“.\r\n");
}

// Regression: a title with a line feed split its row, and control characters reached the
// terminal as they were.
TEST_F(CliFixture, ListShowsControlCharactersAsBlanks) {
  // The title holds a line feed, an escape character and U+0085, a control character that takes
  // two bytes in UTF-8.
  Session("acc-1\\org-1", "z",
          R"({"sessionId":"local_z","title":"Zeile 1\nZeile 2\u001b[31m\u0085!","cwd":"C:\\W"})");
  const TRun run = RunCli({"list"});
  EXPECT_EQ(run.exitCode, 0u) << run.err;
  // One blank stands for each control character, while the harmless rest of the escape sequence,
  // [31m, stays visible.
  EXPECT_NE(run.out.find("\r\nZeile 1 Zeile 2 [31m !  W  "), std::string::npos) << run.out;
  // Two line feeds: the header's and the one row's.
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 2);
}

// The items keep the order of the text list, newest first: b at 0, c at 1, a at 2.
TEST_F(CliFixture, ListAsJson) {
  Demo();
  const TRun run = RunCli({"list", "--json", "--archived"});
  EXPECT_EQ(run.exitCode, 0u);
  EXPECT_EQ(run.err, "");
  const json::Value listed = json::Parse(run.out);
  ASSERT_TRUE(listed.IsArray());
  ASSERT_EQ(listed.Items().size(), 3u);
  const json::Value& b = listed.Items()[0];
  // Collected into a vector, the keys are compared in order, so a renamed, added or moved member
  // fails the test.
  std::vector<std::string> keys;
  for (const auto& [key, value] : b.Members()) keys.push_back(key);
  EXPECT_EQ(keys,
            (std::vector<std::string>{"sessionId", "title", "project", "cwd", "lastActivityAt",
                                      "isArchived", "size", "account", "metaFile", "transcripts"}));
  EXPECT_EQ(b.Find("sessionId")->Text(), "local_b");
  EXPECT_EQ(b.Find("project")->Text(), "webshop");
  EXPECT_EQ(b.Find("cwd")->Text(), "/Users/demo/Code/webshop");
  // Time is given in milliseconds as stored in the metadata, not formatted as in the text list.
  EXPECT_EQ(b.Find("lastActivityAt")->Text(), "1720000000000");
  EXPECT_TRUE(b.Find("isArchived")->BoolValue());
  EXPECT_EQ(b.Find("account")->Text(), "acc-1/org-1");
  EXPECT_EQ(b.Find("metaFile")->Text(), OrgDir("acc-1\\org-1") + "\\local_b.json");
  // A missing transcript makes at() throw, which fails the test, instead of reading past the end.
  const json::Value& transcript = b.Find("transcripts")->Items().at(0);
  std::vector<std::string> transcriptKeys;
  for (const auto& [key, value] : transcript.Members()) transcriptKeys.push_back(key);
  EXPECT_EQ(transcriptKeys,
            (std::vector<std::string>{"cliSessionId", "projectKey", "fileName", "hasFolder"}));
  EXPECT_EQ(transcript.Find("cliSessionId")->Text(), "t-b");
  EXPECT_EQ(transcript.Find("projectKey")->Text(), "-Users-demo-Code-webshop");
  EXPECT_EQ(transcript.Find("fileName")->Text(),
            config + "\\projects\\-Users-demo-Code-webshop\\t-b.jsonl");
  // Demo writes t-b.jsonl without a folder of the same name beside it.
  EXPECT_FALSE(transcript.Find("hasFolder")->BoolValue());
  // Session c has no cliSessionId; its transcripts are an empty array rather than a missing
  // member.
  EXPECT_TRUE(listed.Items()[1].Find("transcripts")->Items().empty());
  EXPECT_EQ(listed.Items()[2].Find("title")->Text(), "Bericht über Umsätze März");

  // Search terms with umlauts and blanks arrive whole.
  const TRun search = RunCli({"list", "--json", "--search", "Umsätze März"});
  const json::Value found = json::Parse(search.out);
  // Checked before the index below. One hit also shows that the blank inside the term did not
  // split it into two arguments.
  ASSERT_EQ(found.Items().size(), 1u);
  EXPECT_EQ(found.Items()[0].Find("sessionId")->Text(), "local_a");
}

// The sessions folder does not even exist here, and that still counts as an empty result with exit
// code 0, not as a failure.
TEST_F(CliFixture, NoSessions) {
  const std::string expected = "Keine Sitzungen in " + app + "\\claude-code-sessions gefunden.\r\n";
  const TRun text = RunCli({"list"});
  EXPECT_EQ(text.exitCode, 0u);
  EXPECT_EQ(text.err, expected);
  EXPECT_EQ(text.out, "");
  // The note stays on standard error with --json as well, so standard output remains a valid,
  // empty array.
  const TRun jsonRun = RunCli({"list", "--json"});
  EXPECT_EQ(jsonRun.exitCode, 0u);
  EXPECT_EQ(jsonRun.err, expected);
  EXPECT_TRUE(json::Parse(jsonRun.out).Items().empty());
}

TEST_F(CliFixture, Accounts) {
  Demo();
  // An organisation folder without sessions must be listed too, with a count of 0.
  wintest::MakeFolder(OrgDir("acc-2\\leer"));
  const TRun text = RunCli({"accounts"});
  EXPECT_EQ(text.exitCode, 0u);
  // Cuts out the first line with its line break. Were there none, npos + 2 would wrap round to 1
  // and the comparison would fail on a single character.
  EXPECT_EQ(text.out.substr(0, text.out.find("\r\n") + 2),
            "acc-1/org-1\tKonto acc-1… / Org org-1… (2 Sitzungen)\t2\r\n");
  // The empty folder comes last although "leer" sorts before "org-2", so the order is not by name.
  EXPECT_TRUE(text.out.ends_with("acc-2/leer\tKonto acc-2… / Org leer… (0 Sitzungen)\t0\r\n"))
      << text.out;

  const TRun run = RunCli({"accounts", "--json"});
  const json::Value accounts = json::Parse(run.out);
  ASSERT_EQ(accounts.Items().size(), 3u);
  const json::Value& first = accounts.Items()[0];
  std::vector<std::string> keys;
  for (const auto& [key, value] : first.Members()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "accountId", "orgId", "dir", "sessionCount",
                                            "caption"}));
  EXPECT_EQ(first.Find("id")->Text(), "acc-1/org-1");
  EXPECT_EQ(first.Find("accountId")->Text(), "acc-1");
  EXPECT_EQ(first.Find("orgId")->Text(), "org-1");
  EXPECT_EQ(first.Find("dir")->Text(), OrgDir("acc-1\\org-1"));
  // Both sessions of acc-1 count, the archived local_b included.
  EXPECT_EQ(first.Find("sessionCount")->Text(), "2");
}

// Sets an empty result, which ends with 0 and a hint, against a path that cannot be used, which
// ends with 1.
TEST_F(CliFixture, NoAccountsAndFailures) {
  const TRun none = RunCli({"accounts"});
  EXPECT_EQ(none.exitCode, 0u);
  EXPECT_EQ(none.err, "Kein Konto-Ordner in " + app +
                          "\\claude-code-sessions gefunden. Claude öffnen, im Code-Tab "
                          "eine Sitzung starten, dann erneut versuchen.\r\n");
  // Windows allows no | in file names. The new value replaces the one from SetUp for the run
  // below.
  env.Set("MAPPENZUG_APPDIR", "C:\\kaputt|");
  const TRun broken = RunCli({"list"});
  EXPECT_EQ(broken.exitCode, 1u);
  EXPECT_EQ(broken.err, "Ungültige Zeichen im Pfad: C:\\kaputt|\r\n");
  EXPECT_EQ(broken.out, "");
}

}  // namespace
