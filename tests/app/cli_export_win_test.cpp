// mappenzug-cli export as its own process: which sessions it takes, in which order, what it
// prints where, and its exit codes.
#include <windows.h>

#include <gtest/gtest.h>

#include "base/zip_read.h"
#include "storage/files/file_stream.h"
#include "system/handle_win.h"
#include "system/wide_win.h"
#include "tests/app/cli_run_win.h"
#include "tests/storage/win_util.h"
#include "tests/support/test_helpers.h"

namespace {

using clitest::RunCli;
using clitest::TRun;
using wintest::PutFile;

// Compared as a whole with the error output and with the start of the command's help, so a change
// to the options must be made here too.
const std::string kUsage =
    "Aufruf: mappenzug-cli export -o FILE (--all | --id ID... | --search TEXT) [--archived] "
    "[--no-memory] [--no-history]\r\n";
// The last progress line, after the one for each session; progress goes to the error output, the
// result to the standard output.
const std::string kWriting = "ZIP wird geschrieben …\r\n";
const std::string kMaerz = "Bericht über Umsätze März";

// Gives each test a small Claude tree of its own with three sessions, and points the program at it
// through environment variables. The sessions differ in age, archived state, title and transcript,
// so that selection, order and package contents can be told apart.
class CliExport : public ::testing::Test {
protected:
  void SetUp() override {
    // Blanks and an umlaut in the folder name put every path in these tests through argument
    // quoting and UTF-16 conversion.
    root = temp.Str() + "\\Pakete für Jürgen";
    app = root + "\\app";
    config = root + "\\home\\.claude";
    env.Set("MAPPENZUG_APPDIR", app.c_str());
    env.Set("MAPPENZUG_CONFIGDIR", config.c_str());
    env.Set("MAPPENZUG_HOME", (root + "\\home").c_str());
    zipName = root + "\\Claude-Sitzungen.zip";

    // Newest first: b (archived), c (no transcripts), a.
    const std::string org = app + "\\claude-code-sessions\\acc-1\\org-1\\";
    PutFile(
        org + "local_a.json",
        R"({"sessionId":"local_a","title":"Bericht \u00fcber Ums\u00e4tze M\u00e4rz",)"
        R"("cwd":"C:\\Users\\demo\\Berichte","lastActivityAt":1700000000000,"cliSessionId":"t-a"})");
    PutFile(org + "local_b.json",
            R"({"sessionId":"local_b","title":"Webshop","cwd":"/Users/demo/Code/webshop",)"
            R"("lastActivityAt":1720000000000,"isArchived":true,"cliSessionId":"t-b"})");
    // Without lastActivityAt the creation time counts: 1710000000000 lies between a's
    // 1700000000000 and b's 1720000000000. The empty title is shown as "Ohne Titel".
    PutFile(org + "local_c.json",
            R"({"sessionId":"local_c","title":"","cwd":"C:\\Work\\","createdAt":1710000000000})");
    // The folder is the session's cwd with colon and backslashes turned into hyphens,
    // C:\Users\demo\Berichte becoming C--Users-demo-Berichte; the file name is the session's
    // cliSessionId. Both must match for the transcript to be exported.
    PutFile(config + "\\projects\\C--Users-demo-Berichte\\t-a.jsonl", "{}\n");
    PutFile(config + "\\projects\\C--Users-demo-Berichte\\memory\\MEMORY.md", "# Berichte\n");
    // Earlier file versions lie in a folder named after the transcript, here t-a.
    PutFile(config + "\\file-history\\t-a\\0a1b@v1", "Stand 1\n");
    PutFile(config + "\\projects\\-Users-demo-Code-webshop\\t-b.jsonl", "{}\n");
  }
  void TearDown() override { wintest::RemoveTree(root); }

  // Names in the order in which the package lists them, which the tests compare as well. The
  // stream is declared before the reader that uses it, and both are gone on return, so the next
  // export can replace the file.
  std::vector<std::string> EntryNames() const {
    TFileInputStream file(zipName);
    zip::TZipReader reader(file);
    std::vector<std::string> names;
    for (const auto& entry : reader.Entries()) names.push_back(entry.Name);
    return names;
  }

  testsupport::TempDir temp;
  wintest::TEnvGuard env;
  std::string root;
  std::string app;
  std::string config;
  std::string zipName;
};

// The usage text ends its own line, so the second line break demands an empty line after it.
TEST_F(CliExport, Help) {
  const TRun program = RunCli({"--help"});
  EXPECT_NE(program.out.find("\r\n  export    "), std::string::npos) << program.out;
  const TRun help = RunCli({"export", "--help"});
  EXPECT_EQ(help.exitCode, 0u);
  EXPECT_TRUE(help.out.starts_with(kUsage + "\r\n")) << help.out;
}

// A wrong command line gives exit code 2, with the message and then the usage text on the error
// output and nothing on the standard output.
TEST_F(CliExport, UsageErrors) {
  struct Row {
    const char* name;
    std::vector<std::string> args;
    std::string err;
  };
  const Row rows[] = {
      {"no target", {"export", "--all"}, "Option -o fehlt."},
      {"target without value", {"export", "--all", "-o"}, "Option -o erwartet einen Wert."},
      {"empty target", {"export", "--all", "-o", ""}, "Option -o erwartet einen Wert."},
      {"no choice",
       {"export", "-o", zipName},
       "Genau eine der Optionen --all, --id und --search angeben."},
      {"two choices",
       {"export", "-o", zipName, "--all", "--id", "local_a"},
       "Genau eine der Optionen --all, --id und --search angeben."},
      {"unknown option", {"export", "-o", zipName, "--all", "--json"}, "Unbekannte Option: --json"},
      {"stray argument", {"export", "-o", zipName, "--all", "mehr"}, "Unerwartetes Argument: mehr"},
  };
  for (const auto& row : rows) {
    const TRun run = RunCli(row.args);
    EXPECT_EQ(run.exitCode, 2u) << row.name;
    EXPECT_EQ(run.err, row.err + "\r\n" + kUsage) << row.name;
    EXPECT_EQ(run.out, "") << row.name;
  }
  // One check after the loop covers all rows, including those that name a proper target.
  EXPECT_FALSE(wintest::Exists(zipName));
}

// Sessions come out newest first, whatever the order of the arguments. An archived one needs
// --archived unless --id names it.
TEST_F(CliExport, ChoosesSessionsInListOrder) {
  struct Row {
    const char* name;
    std::vector<std::string> choice;
    std::vector<std::string> titles;  // progress texts, in order
    std::vector<std::string> metaEntries;
  };
  // The ids a, b, a give b, a: sorted by age and without the repetition. The search text has
  // blanks around it and a small first letter, and still finds "Umsätze".
  const Row rows[] = {
      {"all listed: archived ones left out",
       {"--all"},
       {"Ohne Titel", kMaerz},
       {"sessions/local_c.json", "sessions/local_a.json"}},
      {"all with archived ones",
       {"--all", "--archived"},
       {"Webshop", "Ohne Titel", kMaerz},
       {"sessions/local_b.json", "sessions/local_c.json", "sessions/local_a.json"}},
      {"ids in list order, an archived one too, a repeated one once",
       {"--id", "local_a", "--id", "local_b", "--id", "local_a"},
       {"Webshop", kMaerz},
       {"sessions/local_b.json", "sessions/local_a.json"}},
      {"search like the tab's box", {"--search", " umsätze "}, {kMaerz}, {"sessions/local_a.json"}},
  };
  // Each row writes to the same target, so from the second row on an existing package is replaced
  // too.
  for (const auto& row : rows) {
    std::vector<std::string> args = {"export", "-o", zipName};
    args.insert(args.end(), row.choice.begin(), row.choice.end());
    const TRun run = RunCli(args);
    EXPECT_EQ(run.exitCode, 0u) << row.name << ": " << run.err;
    std::string progress;
    // Two titles give "1/2: Ohne Titel" and "2/2: Bericht über Umsätze März", each on its own
    // line.
    for (std::size_t i = 0; i < row.titles.size(); ++i)
      progress += std::to_string(i + 1) + "/" + std::to_string(row.titles.size()) + ": " +
                  row.titles[i] + "\r\n";
    EXPECT_EQ(run.err, progress + kWriting) << row.name;
    const char* noun = row.titles.size() == 1 ? " Sitzung" : " Sitzungen";
    EXPECT_EQ(run.out,
              std::to_string(row.titles.size()) + noun + " exportiert: " + zipName + "\r\n")
        << row.name;
    std::vector<std::string> metaEntries;
    // Transcripts, memory, file history and the manifest are left out of this comparison; another
    // test covers them.
    for (const auto& name : EntryNames())
      if (name.starts_with("sessions/")) metaEntries.push_back(name);
    EXPECT_EQ(metaEntries, row.metaEntries) << row.name;
  }
}

TEST_F(CliExport, MemoryAndHistoryUnlessSwitchedOff) {
  // The full package of local_a in writing order. The rows pick from it by index: 2 is the file
  // history, 3 the memory, and the manifest stays last.
  const std::vector<std::string> all = {
      "sessions/local_a.json", "projects/C--Users-demo-Berichte/t-a.jsonl",
      "file-history/t-a/0a1b@v1", "projects/C--Users-demo-Berichte/memory/MEMORY.md",
      "manifest.json"};
  struct Row {
    const char* name;
    std::vector<std::string> options;
    std::vector<std::string> entries;
  };
  const Row rows[] = {
      {"both by default", {}, all},
      {"without memory", {"--no-memory"}, {all[0], all[1], all[2], all[4]}},
      {"without history", {"--no-history"}, {all[0], all[1], all[3], all[4]}},
      {"without both", {"--no-history", "--no-memory"}, {all[0], all[1], all[4]}},
  };
  for (const auto& row : rows) {
    std::vector<std::string> args = {"export", "--id", "local_a", "-o", zipName};
    args.insert(args.end(), row.options.begin(), row.options.end());
    const TRun run = RunCli(args);
    EXPECT_EQ(run.exitCode, 0u) << row.name << ": " << run.err;
    EXPECT_EQ(EntryNames(), row.entries) << row.name;
  }
}

// Regression: a selection without sessions wrote an empty package and reported success.
TEST_F(CliExport, EmptySelectionWritesNothing) {
  // "WEB" matches only the archived "Webshop", so nothing is left to export and the message
  // mentions --archived.
  const TRun archivedOnly = RunCli({"export", "-o", zipName, "--search", "WEB"});
  EXPECT_EQ(archivedOnly.exitCode, 1u);
  EXPECT_EQ(archivedOnly.err,
            "Keine Sitzung ausgewählt, es wurde nichts exportiert. Archivierte Sitzungen zählen "
            "nur mit --archived.\r\n");
  // With --archived already given, that hint would be pointless and must be absent.
  const TRun none = RunCli({"export", "-o", zipName, "--search", "nirgends", "--archived"});
  EXPECT_EQ(none.exitCode, 1u);
  EXPECT_EQ(none.err, "Keine Sitzung ausgewählt, es wurde nichts exportiert.\r\n");
  EXPECT_FALSE(wintest::Exists(zipName));
  EXPECT_FALSE(wintest::Exists(zipName + ".mz-tmp"));
}

// A relative target is written in the current folder and reported by its full path.
TEST_F(CliExport, RelativeTargetReportedInFull) {
  // The current folder belongs to the whole process. It is set back before the checks, as Windows
  // does not delete a folder that is some process's current one, and TearDown removes root.
  wchar_t previous[MAX_PATH];
  ::GetCurrentDirectoryW(MAX_PATH, previous);
  ASSERT_TRUE(::SetCurrentDirectoryW(ToWide(root).c_str()));
  const TRun run = RunCli({"export", "--id", "local_c", "-o", "Claude-Sitzungen.zip"});
  ::SetCurrentDirectoryW(previous);
  EXPECT_EQ(run.exitCode, 0u) << run.err;
  EXPECT_EQ(run.out, "1 Sitzung exportiert: " + zipName + "\r\n");
  // local_c has no transcript, so its metadata and the manifest are the whole package.
  EXPECT_EQ(EntryNames(), (std::vector<std::string>{"sessions/local_c.json", "manifest.json"}));
}

// An unknown id stops the command before anything is written; a failing export reports the
// writer's message with exit code 1 and keeps an earlier file.
TEST_F(CliExport, Failures) {
  // These bytes must survive every failed export below.
  PutFile(zipName, "das Paket von gestern");
  // local_a exists, yet one unknown id among the given ones is enough to stop the command.
  const TRun unknown = RunCli({"export", "-o", zipName, "--id", "local_a", "--id", "local_x"});
  EXPECT_EQ(unknown.exitCode, 1u);
  EXPECT_EQ(unknown.err, "Keine Sitzung mit der ID local_x gefunden.\r\n");
  EXPECT_EQ(unknown.out, "");

  const std::string transcript = config + "\\projects\\C--Users-demo-Berichte\\t-a.jsonl";
  // Share mode 0 refuses every other opening of the transcript, so the export fails with a sharing
  // violation while this handle is open.
  TFileHandle locker(::CreateFileW(wintest::Long(transcript).c_str(), GENERIC_READ, 0, nullptr,
                                   OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(locker.Valid());
  const TRun locked = RunCli({"export", "-o", zipName, "--all"});
  EXPECT_EQ(locked.exitCode, 1u);
  // The transcript is read while the package is planned, before the first progress text.
  EXPECT_EQ(locked.err, "Datei " + transcript + " kann nicht geöffnet werden: " +
                            wintest::SystemText(ERROR_SHARING_VIOLATION) + "\r\n");
  EXPECT_EQ(locked.out, "");
  EXPECT_EQ(wintest::GetFile(zipName), "das Paket von gestern");
  EXPECT_FALSE(wintest::Exists(zipName + ".mz-tmp"));
  // Without this the next export would stop at the transcript again and never show the error about
  // its target.
  locker.Reset();

  // The earlier package open as the import holds it: said at once, before the first session.
  TFileInputStream open(zipName, TFileInputStream::TSharing::ReadOnly);
  // The whole error output is compared, so a progress line before the message would fail the test.
  const TRun held = RunCli({"export", "-o", zipName, "--all"});
  EXPECT_EQ(held.exitCode, 1u);
  EXPECT_EQ(held.err, "Datei " + zipName + " kann nicht ersetzt werden: " +
                          wintest::SystemText(ERROR_SHARING_VIOLATION) + "\r\n");
  EXPECT_EQ(held.out, "");
  EXPECT_EQ(wintest::GetFile(zipName), "das Paket von gestern");
  EXPECT_FALSE(wintest::Exists(zipName + ".mz-tmp"));
}

}  // namespace
