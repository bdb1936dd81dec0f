// mappenzug-cli info on package files: the import tab's description, the sessions, the JSON
// document, and the same refusals as the window.
#include <gtest/gtest.h>

#include <algorithm>

#include "base/json.h"
#include "tests/app/cli_run_win.h"
#include "tests/base/zip_test_support.h"
#include "tests/storage/win_util.h"
#include "tests/support/test_helpers.h"

namespace {

using clitest::RunCli;
using clitest::TRun;

// Shared by several tests, so an edit here moves their expected texts: two sessions, two
// transcripts on local_a, the JSON document in Json and the five entries in Verify. local_b leaves
// out its title, time and transcripts on purpose, and t-1 has no projectPath, so the defaults get
// exercised too. The raw string keeps the doubled backslashes, which the JSON parser then turns
// into single ones.
const std::string kManifest = R"({
  "format": "claude-mappenzug",
  "version": 1,
  "createdAt": "2026-12-14T09:45:12.042Z",
  "createdBy": "Mappenzug Windows 1.0",
  "sourceOS": "windows",
  "sourceHome": "C:\\Users\\demo",
  "sessions": [
    {"sessionId": "local_a", "accountId": "acc", "orgId": "org", "title": "Bericht über März",
     "cwd": "C:\\Users\\demo\\Berichte", "lastActivityAt": 1700000000000, "isArchived": true,
     "transcripts": [{"cliSessionId": "t-1", "projectKey": "C--Users-demo-Berichte", "hasFolder": true},
                     {"cliSessionId": "t-2", "projectKey": "k2", "projectPath": "C:\\Other"}],
     "fileHistory": ["t-1"]},
    {"sessionId": "local_b", "cwd": "C:\\Work"}
  ],
  "memories": [{"projectKey": "C--Users-demo-Berichte", "projectPath": "C:\\Users\\demo\\Berichte"}]
})";

// GoogleTest builds a new fixture object for each test, so each one gets its own temp member and
// names such as p.zip or mac.zip can recur between tests.
class CliInfo : public ::testing::Test {
protected:
  // Writes an archive whose sole entry is manifest.json and returns its full path. That is enough
  // for info without --verify, which describes sessions and transcripts from the manifest even
  // though the archive has no entries for them.
  std::string Put(const std::string& name, const std::string& manifest) {
    const std::string file = temp.Str() + "\\" + name;
    wintest::PutFile(file, ziptest::WriteArchive({{"manifest.json", manifest}}));
    return file;
  }
  testsupport::TempDir temp;
};

TEST_F(CliInfo, DescriptionAndSessions) {
  const std::string file = Put("Claude-Sitzungen-2026-12-14.zip", kManifest);
  const TRun run = RunCli({"info", file});
  EXPECT_EQ(run.exitCode, 0u) << run.err;
  EXPECT_EQ(run.out,
            "Claude-Sitzungen-2026-12-14.zip: 2 Sitzungen von Windows (C:\\Users\\demo), "
            "erstellt 14.12.2026 10:45\r\n"
            "\r\n"
            "Titel              Quellordner             Zuletzt aktiv     Transkripte\r\n"
            "Bericht über März  C:\\Users\\demo\\Berichte  14.11.2023 23:13  2\r\n"
            "Ohne Titel         C:\\Work                 –                 0\r\n");
  EXPECT_EQ(run.err, "");
}

// A folder that macOS wrote decomposed ("u" + U+0308) takes the columns it shows in.
TEST_F(CliInfo, DecomposedFolderKeepsTheColumnsAligned) {
  const std::string file = Put("mac.zip", R"({"format": "claude-mappenzug", "version": 1,
    "sourceOS": "macos", "sourceHome": "/Users/demo", "createdAt": "2026-12-14T09:45:00Z",
    "sessions": [{"sessionId": "local_a", "title": "A", "cwd": "/Users/demo/Bu\u0308ro"},
                 {"sessionId": "local_b", "title": "B", "cwd": "/Users/demo/Post"}]})");
  const TRun run = RunCli({"info", file});
  EXPECT_EQ(run.exitCode, 0u) << run.err;
  // Both folders show in 16 columns, although the first takes 18 bytes and 17 code points. Padding
  // by either of those counts would shift the rest of its row to the left.
  EXPECT_NE(run.out.find("Titel  Quellordner       Zuletzt aktiv  Transkripte\r\n"
                         "A      /Users/demo/Bu\xCC\x88ro  –              0\r\n"
                         "B      /Users/demo/Post  –              0\r\n"),
            std::string::npos)
      << run.out;
}

// Regression: a relative name failed ("kann nicht geöffnet werden") although the file existed.
// A package deeper than 260 characters opens too, in the long-path form.
TEST_F(CliInfo, RelativeAndLongNames) {
  Put("rel.zip", kManifest);
  // Each round adds 24 characters, so the loop ends with a folder path of 301 to 324 characters.
  // The length comes from nesting because Windows also limits a single path component, to 255
  // characters on the usual file systems.
  std::string deep = temp.Str();
  while (deep.size() <= 300) deep += "\\Ordner mit langem Namen";
  wintest::MakeFolder(deep);
  wintest::PutFile(deep + "\\Paket.zip", ziptest::WriteArchive({{"manifest.json", kManifest}}));
  // The current directory belongs to the whole process, so it is saved here and put back before
  // the checks. Otherwise later tests would start in this test's folder, and Windows would not let
  // that folder be removed while it is current.
  wchar_t previous[MAX_PATH];
  ::GetCurrentDirectoryW(MAX_PATH, previous);
  ASSERT_TRUE(::SetCurrentDirectoryW(ToWide(temp.Str()).c_str()));
  // Nothing may return between the directory change and its restoration, which is why the result
  // is only kept here and checked afterwards.
  const TRun relative = RunCli({"info", "rel.zip"});
  ::SetCurrentDirectoryW(previous);
  EXPECT_EQ(relative.exitCode, 0u) << relative.err;
  EXPECT_TRUE(relative.out.starts_with("rel.zip: 2 Sitzungen von Windows")) << relative.out;
  const TRun longName = RunCli({"info", deep + "\\Paket.zip"});
  EXPECT_EQ(longName.exitCode, 0u) << longName.err;
  // The description starts with the bare file name, however long the path in front of it.
  EXPECT_TRUE(longName.out.starts_with("Paket.zip: 2 Sitzungen")) << longName.out;
}

TEST_F(CliInfo, PackageFromTheMacEditionWithoutSessions) {
  // Forward slashes in the argument also separate the folder from the file name.
  const std::string file =
      Put("mac.zip", R"({"format": "claude-mappenzug", "sourceHome": "/Users/demo"})");
  std::string slashed = file;
  std::replace(slashed.begin(), slashed.end(), '\\', '/');
  const TRun run = RunCli({"info", slashed});
  EXPECT_EQ(run.exitCode, 0u) << run.err;
  // Covers the defaults for absent fields: no version is accepted, no sourceOS counts as macOS,
  // and no createdAt leaves nothing after "erstellt ", so the trailing space is expected. With no
  // sessions the output ends after this line, without a blank line or a table header.
  EXPECT_EQ(run.out, "mac.zip: 0 Sitzungen von macOS (/Users/demo), erstellt \r\n");
  // A time in another program's form is shown as stored; one session is one "Sitzung".
  const std::string other =
      Put("anders.zip", R"({"format": "claude-mappenzug", "createdAt": "gestern",)"
                        R"( "sessions": [{"sessionId": "local_a"}]})");
  // Only the start is compared because a session table follows. The empty parentheses come from
  // the absent sourceHome.
  EXPECT_TRUE(RunCli({"info", other})
                  .out.starts_with("anders.zip: 1 Sitzung von macOS (), erstellt gestern\r\n"));
}

TEST_F(CliInfo, Json) {
  const std::string file = temp.Str() + "\\p.zip";
  // The prompt history has two records but only one line break, so the expected promptHistoryLines
  // of 2 also shows that a last line without a line end is counted.
  wintest::PutFile(
      file, ziptest::WriteArchive(
                {{"prompt-history/local_a.jsonl",
                  "{\"display\":\"a\",\"timestamp\":1}\r\n{\"display\":\"b\",\"timestamp\":2}"},
                 {"manifest.json", kManifest}}));
  const TRun run = RunCli({"info", "--json", file});
  ASSERT_EQ(run.exitCode, 0u) << run.err;
  // Both sides are parsed before they are compared, so the layout of the printed text does not
  // matter. The expected document has values the manifest lacks: sourceWindows, sourceConfigDir
  // below the home folder, a projectPath for t-1, hasFolder false for t-2, and empty or zero
  // fields for local_b.
  json::Value expected = json::Parse(R"({
    "file": "",
    "format": "claude-mappenzug", "version": 1, "createdAt": "2026-12-14T09:45:12.042Z",
    "createdBy": "Mappenzug Windows 1.0", "sourceOS": "windows", "sourceWindows": true,
    "sourceHome": "C:\\Users\\demo", "sourceConfigDir": "C:\\Users\\demo\\.claude",
    "sessions": [
      {"sessionId": "local_a", "accountId": "acc", "orgId": "org", "title": "Bericht über März",
       "cwd": "C:\\Users\\demo\\Berichte", "lastActivityAt": 1700000000000, "isArchived": true,
       "transcripts": [
         {"cliSessionId": "t-1", "projectKey": "C--Users-demo-Berichte",
          "projectPath": "C:\\Users\\demo\\Berichte", "hasFolder": true},
         {"cliSessionId": "t-2", "projectKey": "k2", "projectPath": "C:\\Other", "hasFolder": false}],
       "fileHistory": ["t-1"], "promptHistoryLines": 2},
      {"sessionId": "local_b", "accountId": "", "orgId": "", "title": "Ohne Titel", "cwd": "C:\\Work",
       "lastActivityAt": 0, "isArchived": false, "transcripts": [], "fileHistory": [],
       "promptHistoryLines": 0}],
    "memories": [{"projectKey": "C--Users-demo-Berichte", "projectPath": "C:\\Users\\demo\\Berichte"}]
  })");
  // The path is known only at run time, so it replaces the empty "file" value here. This goes by
  // position: "file" has to stay the first member of the literal above.
  expected.Members()[0].second = json::Value::String(file);
  EXPECT_EQ(json::Parse(run.out), expected) << run.out;
}

// A package that holds plans, task lists or to-do lists shows them per session, in the text
// (a plan that two transcripts share counted once) and in the JSON document.
TEST_F(CliInfo, PlansTasksAndTodosPerSession) {
  // The three sessions cover the forms of the last column. local_a names tiger twice and see once,
  // which makes 2 plans, plus 1 task list and 2 to-do lists; local_b has a single to-do list for
  // the singular wording; local_c has nothing and gets a dash.
  const std::string manifest = R"({"format": "claude-mappenzug", "version": 1,
    "createdAt": "2026-12-14T09:45:12.042Z", "sourceOS": "windows", "sourceHome": "C:\\U",
    "sessions": [
      {"sessionId": "local_a", "title": "Plan", "cwd": "C:\\W", "transcripts": [
        {"cliSessionId": "t-1", "projectKey": "k", "plans": ["tiger", "see"], "hasTasks": true,
         "todos": ["t-1-agent-t-1.json", "t-1-agent-x.json"]},
        {"cliSessionId": "t-2", "projectKey": "k", "plans": ["tiger"]}]},
      {"sessionId": "local_b", "title": "Nur eine", "cwd": "C:\\W", "transcripts": [
        {"cliSessionId": "t-3", "projectKey": "k", "todos": ["t-3-agent-t-3.json"]}]},
      {"sessionId": "local_c", "title": "Ohne", "cwd": "C:\\W"}]})";
  const std::string file = temp.Str() + "\\p.zip";
  // This run uses --verify and must exit with 0, so the archive holds entries for the sessions,
  // transcripts, plans, tasks and to-do lists that the manifest names, and no entry that belongs
  // to no session.
  wintest::PutFile(file, ziptest::WriteArchive({
                             {"sessions/local_a.json", "{}"},
                             {"sessions/local_b.json", "{}"},
                             {"sessions/local_c.json", "{}"},
                             {"projects/k/t-1.jsonl", "{}\n"},
                             {"projects/k/t-2.jsonl", "{}\n"},
                             {"projects/k/t-3.jsonl", "{}\n"},
                             {"plans/tiger.md", "# Tiger"},
                             {"plans/see.md", "# See"},
                             {"tasks/t-1/1.json", "{}"},
                             {"todos/t-1-agent-t-1.json", "[]"},
                             {"todos/t-1-agent-x.json", "[]"},
                             {"todos/t-3-agent-t-3.json", "[]"},
                             {"manifest.json", manifest},
                         }));
  const TRun run = RunCli({"info", "--verify", file});
  EXPECT_EQ(run.exitCode, 0u) << run.err << run.out;
  // The fifth column is present because this package has such items; the table in
  // DescriptionAndSessions, whose package has none, stops at "Transkripte".
  const std::string table =
      "Titel     Quellordner  Zuletzt aktiv  Transkripte  Pläne und Aufgaben\r\n"
      "Plan      C:\\W         –              2            2 Pläne, 1 Aufgabenliste, 2 "
      "To-do-Listen\r\n"
      "Nur eine  C:\\W         –              1            1 To-do-Liste\r\n"
      "Ohne      C:\\W         –              0            –\r\n";
  EXPECT_NE(run.out.find(table), std::string::npos) << run.out;

  const TRun json = RunCli({"info", "--json", file});
  ASSERT_EQ(json.exitCode, 0u) << json.err;
  const json::Value shown = json::Parse(json.out);
  const json::Value& first = *shown.Find("sessions")->Items()[0].Find("transcripts");
  // The manifest gives t-1 no projectPath, and the document fills in the session's cwd, C:\W.
  // hasFolder is written even when it is false, unlike hasTasks.
  EXPECT_EQ(first.Items()[0], json::Parse(R"({"cliSessionId": "t-1", "projectKey": "k",
    "projectPath": "C:\\W", "hasFolder": false, "plans": ["tiger", "see"], "hasTasks": true,
    "todos": ["t-1-agent-t-1.json", "t-1-agent-x.json"]})"));
  EXPECT_EQ(first.Items()[1].Find("hasTasks"), nullptr);  // only where there are task lists
}

TEST_F(CliInfo, RefusedLikeTheWindow) {
  // The Put calls run while the table is being built, so the packages exist before the loop
  // starts. a.zip and b.zip are never created, as that row is refused for its argument count.
  const struct {
    const char* name;
    std::vector<std::string> args;
    // 1 means the file was refused or could not be opened, 2 means the command line itself was
    // wrong.
    DWORD exitCode;
    // The exact error text, or empty where the loop only requires that some error was printed.
    std::string err;
  } rows[] = {
      {"newer version",
       {"info", Put("v2.zip", R"({"format": "claude-mappenzug", "version": 2})")},
       1,
       "Die Datei stammt von einer neueren Version (Format 2).\r\n"},
      {"other format",
       {"info", "--json", Put("f.zip", R"({"format": "x"})")},
       1,
       "Unbekanntes Format „x“.\r\n"},
      {"missing file",
       {"info", temp.Str() + "\\fehlt.zip"},
       1,
       "Datei " + temp.Str() + "\\fehlt.zip kann nicht geöffnet werden: " +
           wintest::SystemText(ERROR_FILE_NOT_FOUND) + "\r\n"},
      {"no file",
       {"info"},
       2,
       "Keine Datei angegeben.\r\nAufruf: mappenzug-cli info FILE [--verify] [--json]\r\n"},
      {"two files", {"info", "a.zip", "b.zip"}, 2, ""},
  };
  for (const auto& row : rows) {
    const TRun run = RunCli(row.args);
    EXPECT_EQ(run.exitCode, row.exitCode) << row.name;
    if (row.err.empty()) {
      EXPECT_NE(run.err, "") << row.name;
    } else {
      EXPECT_EQ(run.err, row.err) << row.name;
    }
    // A refusal leaves standard output empty, with --json too, so a script never receives half a
    // document.
    EXPECT_EQ(run.out, "") << row.name;
  }
}

// --verify reads the whole package: a whole one passes with exit 0, a damaged one lists its
// problems and fails, a cut-off one cannot even be opened.
TEST_F(CliInfo, Verify) {
  // One entry for each session and each transcript in kManifest, plus the manifest itself: the 5
  // entries that the success message counts.
  const ziptest::TFiles files = {
      {"sessions/local_a.json", "{}"},
      {"sessions/local_b.json", "{}"},
      {"projects/C--Users-demo-Berichte/t-1.jsonl", ziptest::Compressible(200000)},
      {"projects/k2/t-2.jsonl", "{}"},
      {"manifest.json", kManifest},
  };
  const std::string good = ziptest::WriteArchive(files);
  ziptest::TFiles more = files;
  // The folder k2 belongs to t-2, but this file name matches no transcript, so the entry is the
  // one problem expected below.
  more.emplace_back("projects/k2/fremd.txt", "?");
  const std::string goodFile = temp.Str() + "\\gut.zip";
  const std::string extraFile = temp.Str() + "\\extra.zip";
  const std::string cutFile = temp.Str() + "\\abgeschnitten.zip";
  wintest::PutFile(goodFile, good);
  wintest::PutFile(extraFile, ziptest::WriteArchive(more));
  // A ZIP file is found through the directory at its end, which the first half no longer has.
  wintest::PutFile(cutFile, good.substr(0, good.size() / 2));

  const TRun whole = RunCli({"info", "--verify", goodFile});
  EXPECT_EQ(whole.exitCode, 0u) << whole.err;
  EXPECT_TRUE(
      whole.out.ends_with("\r\n\r\nDie Export-Datei ist vollständig: 5 Einträge geprüft.\r\n"))
      << whole.out;

  // Here the option follows the file name, so both orders are covered. Problems found by the check
  // go to standard output after the description, while a package that cannot be opened is reported
  // on standard error.
  const TRun damaged = RunCli({"info", extraFile, "--verify"});
  EXPECT_EQ(damaged.exitCode, 1u);
  EXPECT_TRUE(
      damaged.out.ends_with("\r\n\r\nEintrag „projects/k2/fremd.txt“ gehört zu keiner Sitzung.\r\n"
                            "Die Export-Datei ist nicht in Ordnung: 1 Problem gefunden.\r\n"))
      << damaged.out;

  // With --json the findings become members of the document, which must still parse, and the exit
  // code stays 1.
  const TRun json = RunCli({"info", "--verify", "--json", extraFile});
  EXPECT_EQ(json.exitCode, 1u);
  const json::Value v = json::Parse(json.out);
  EXPECT_EQ(*v.Find("whole"), json::Value::Bool(false));
  ASSERT_EQ(v.Find("problems")->Items().size(), 1u);

  const TRun cut = RunCli({"info", "--verify", cutFile});
  EXPECT_EQ(cut.exitCode, 1u);
  EXPECT_EQ(cut.out, "");
  EXPECT_EQ(cut.err, cutFile + " ist keine ZIP-Datei oder unvollständig.\r\n");
}

// Regression: each of these verified as whole, and the import then wrote what one reader
// would read, or gigabytes from a small file; now opening refuses them, so --verify says why.
TEST_F(CliInfo, VerifyRefusesPackagesThatReadersWouldReadDifferently) {
  const std::string session = R"({"sessionId": "local_a", "transcripts": []})";
  const std::string twice = R"({"format": "claude-mappenzug", "version": 1, "sessions": [)" +
                            session + "," + session + "]}";
  std::string overlap = ziptest::WriteArchive(
      {{"a.bin", std::string(100000, '\0')}, {"b.bin", "b"}, {"manifest.json", kManifest}});
  // The second record points at the first one's local header, as if its data were the same.
  const std::size_t end = overlap.size() - 22;
  // The end record is the last 22 bytes, as the archive has no comment, and its offset 16 holds
  // the start of the central directory. The first directory header takes 46 fixed bytes plus the 5
  // of "a.bin", so the second starts 51 bytes further on. Renaming or reordering the entries means
  // changing this sum.
  const std::size_t second = ziptest::Get32(overlap, end + 16) + 46 + 5;
  // Offset 42 of a directory header holds the position of the entry's local header. 0 is where
  // a.bin begins, so b.bin now claims the same data.
  ziptest::Put32(overlap, second + 42, 0);
  const struct {
    const char* name;
    std::string archive;
    // %s stands for the package's path, filled in by the loop; the message about the repeated
    // session has none.
    std::string message;
  } rows[] = {
      {"manifest twice",
       ziptest::WriteArchive({{"manifest.json", kManifest}, {"manifest.json", kManifest + " "}}),
       "Der Eintrag „manifest.json“ kommt in %s mehrmals vor."},
      {"session twice", ziptest::WriteArchive({{"manifest.json", twice}}),
       "Die Sitzung „local_a“ steht mehrmals in manifest.json."},
      {"entries sharing data", overlap,
       "%s ist beschädigt: Die Daten der Einträge „a.bin“ und „b.bin“ überlappen sich."},
  };
  for (const auto& row : rows) {
    const std::string file = temp.Str() + "\\paket.zip";
    wintest::PutFile(file, row.archive);
    const TRun run = RunCli({"info", "--verify", file});
    EXPECT_EQ(run.exitCode, 1u) << row.name;
    // Nothing is printed, not even the description, because the refusal comes on opening, before
    // any session is shown.
    EXPECT_EQ(run.out, "") << row.name;
    std::string message = row.message;
    if (const auto at = message.find("%s"); at != std::string::npos) message.replace(at, 2, file);
    EXPECT_EQ(run.err, message + "\r\n") << row.name;
  }
}

// Regression: a folder was "access denied" and an empty file "Stream-Lesefehler".
TEST_F(CliInfo, WhatIsNoPackageIsSaidInPlainWords) {
  // The folder and both files below carry the .zip extension, so the messages must come from what
  // is really there and not from the name.
  const std::string folder = temp.Str() + "\\Ordner.zip";
  wintest::MakeFolder(folder);
  const std::string empty = temp.Str() + "\\leer.zip";
  wintest::PutFile(empty, "");
  const std::string text = temp.Str() + "\\notiz.zip";
  wintest::PutFile(text, "kein Paket");
  const struct {
    std::string file, message;
  } rows[] = {
      {folder, folder + " ist ein Ordner."},
      {empty, empty + " ist leer."},
      {text, text + " ist keine ZIP-Datei oder unvollständig."},
  };
  for (const auto& row : rows) {
    const TRun run = RunCli({"info", row.file});
    EXPECT_EQ(run.exitCode, 1u) << row.file;
    // The same messages must appear without --verify, since these are refused on opening.
    EXPECT_EQ(run.err, row.message + "\r\n");
  }
}

TEST_F(CliInfo, Help) {
  const TRun program = RunCli({"--help"});
  // The line break and two spaces in front pin this to an indented line of the command list, so
  // the word "info" in running text would not satisfy it.
  EXPECT_NE(program.out.find("\r\n  info      "), std::string::npos) << program.out;
  const TRun info = RunCli({"info", "--help"});
  // Help succeeds without a file, whereas a plain "info" exits with 2. Both print the same usage
  // line, so a new option has to be added here and in RefusedLikeTheWindow.
  EXPECT_EQ(info.exitCode, 0u);
  EXPECT_TRUE(info.out.starts_with("Aufruf: mappenzug-cli info FILE [--verify] [--json]\r\n\r\n"))
      << info.out;
  EXPECT_NE(info.out.find("--verify"), std::string::npos);
}

}  // namespace
