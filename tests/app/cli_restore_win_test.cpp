// mappenzug-cli backups and restore as their own processes: an import listed, previewed,
// restored and the restore listed; usage errors, unknown names, deletion, and the refusal
// while Claude runs.
#include <windows.h>

#include <gtest/gtest.h>

#include "base/json.h"
#include "paths/project_key.h"
#include "tests/app/cli_run_win.h"
#include "tests/storage/child_process_win.h"
#include "tests/storage/import_tree.h"
#include "tests/support/test_helpers.h"

namespace {

using clitest::RunCli;
using clitest::TRun;
using wintest::Exists;
using wintest::PutFile;

// The setup points the environment at a tree under a temporary folder, so the processes that
// RunCli starts inherit it and stay away from real Claude data.
class CliRestore : public ::testing::Test {
protected:
  void SetUp() override {
    // Blanks and an umlaut in the folder name send the paths through argument quoting and
    // wide-character conversion in these tests.
    root = temp.Str() + "\\Sicherung für Jürgen";
    app = root + "\\app";
    home = root + "\\home";
    env.Set("MAPPENZUG_APPDIR", app.c_str());
    env.Set("MAPPENZUG_CONFIGDIR", (home + "\\.claude").c_str());
    env.Set("MAPPENZUG_HOME", home.c_str());
    file = root + "\\paket.zip";
    pkg = importtest::MacWebshopPackage("acc", "org");
    pkg.Write(file);
    wintest::MakeFolder(home + "\\Code\\webshop");
    wintest::MakeFolder(Org());
    // A session that is not part of the package. The restore test checks at the end that undoing
    // the import leaves it alone.
    PutFile(Org() + "\\local_x.json", "{}");
  }
  void TearDown() override { wintest::RemoveTree(root); }

  std::string Org() const { return app + "\\claude-code-sessions\\acc\\org"; }
  // The package comes from a Mac, but its transcript is expected under the key of the local
  // webshop folder that SetUp makes, not under the Mac path.
  std::string Transcript() const {
    return home + "\\.claude\\projects\\" + ProjectKeyFor(home + "\\Code\\webshop") + "\\t-a.jsonl";
  }
  // Returns a snapshot, so a test calls it again after a run that adds a backup. A failed run is
  // reported by the EXPECT, and parsing still goes on.
  json::Value Backups() const {
    const TRun listed = RunCli({"backups", "--json"});
    EXPECT_EQ(listed.exitCode, 0u) << listed.err;
    return json::Parse(listed.out);
  }
  // A missing member or one that is no string gives "(none)", so the comparison fails with a
  // readable value instead of following a null pointer.
  static std::string Text(const json::Value& v, const char* key) {
    const json::Value* found = v.Find(key);
    return found && found->IsString() ? found->Text() : "(none)";
  }

  // Declared first and therefore destroyed last, after the environment guard.
  testsupport::TempDir temp;
  wintest::TEnvGuard env;
  std::string root, app, home, file;
  importtest::TPackage pkg;
};

// The counts belong together: the import creates two files (local_a.json and t-a.jsonl), the
// restore removes those two, and taking the restore back returns them.
TEST_F(CliRestore, AnImportListedPreviewedRestoredAndTheRestoreListed) {
  // With --ignore-running the result does not depend on whether Claude happens to run on the test
  // machine.
  ASSERT_EQ(RunCli({"import", file, "--ignore-running"}).exitCode, 0u);
  ASSERT_TRUE(Exists(Org() + "\\local_a.json"));

  const json::Value list = Backups();
  // ASSERT rather than EXPECT, because the next line takes the first item.
  ASSERT_EQ(list.Items().size(), 1u);
  const json::Value& run = list.Items()[0];
  EXPECT_EQ(Text(run, "kind"), "import");
  EXPECT_EQ(Text(run, "source"), file);
  EXPECT_EQ(run.Find("sessions")->Items().size(), 1u);
  // Nothing was replaced, as neither file existed before; the two created ones are the metadata
  // and the transcript.
  EXPECT_EQ(run.Find("replaced")->Text(), "0");
  EXPECT_EQ(run.Find("created")->Text(), "2");
  EXPECT_TRUE(run.Find("restorable")->BoolValue());
  EXPECT_TRUE(run.Find("note")->IsNull());
  EXPECT_TRUE(run.Find("createdAt")->IsNumber());
  const std::string name = Text(run, "name");

  const TRun text = RunCli({"backups"});
  EXPECT_EQ(text.exitCode, 0u);
  EXPECT_TRUE(text.out.starts_with("Sicherung")) << text.out;
  // The two blanks are the gap between columns, so the name has to stand as a whole cell.
  EXPECT_NE(text.out.find(name + "  "), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("Import"), std::string::npos) << text.out;

  // The dry run names the metadata file first and writes nothing.
  const TRun dry = RunCli({"restore", "--last", "--dry-run", "--json"});
  EXPECT_EQ(dry.exitCode, 0u) << dry.err;
  const json::Value preview = json::Parse(dry.out);
  // The preview gives the full path of the backup, while the listing's "name" is just the last
  // part of it.
  EXPECT_EQ(Text(preview, "backup"), home + "\\.claude\\backups\\" + name);
  ASSERT_EQ(preview.Find("removed")->Items().size(), 2u);
  EXPECT_EQ(preview.Find("removed")->Items()[0].Text(), Org() + "\\local_a.json");
  EXPECT_EQ(preview.Find("removed")->Items()[1].Text(), Transcript());
  EXPECT_TRUE(preview.Find("restored")->Items().empty());
  EXPECT_TRUE(preview.Find("kept")->Items().empty());
  EXPECT_TRUE(preview.Find("backupDir")->IsNull());
  EXPECT_TRUE(Exists(Org() + "\\local_a.json"));
  // Asked for by name instead of --last, the same backup gives the same plan. The exact text also
  // fixes the order of the files and the counts 0, 2 and 0.
  const TRun dryText = RunCli({"restore", name, "--dry-run"});
  EXPECT_EQ(dryText.out,
            "Entfernt: " + Org() + "\\local_a.json\r\nEntfernt: " + Transcript() +
                "\r\nDie Wiederherstellung würde 0 Dateien zurücklegen, 2 Dateien entfernen und "
                "0 Dateien behalten. Es wurde nichts geschrieben.\r\n");

  const TRun restored = RunCli({"restore", name, "--ignore-running", "--json"});
  EXPECT_EQ(restored.exitCode, 0u) << restored.err;
  const json::Value done = json::Parse(restored.out);
  EXPECT_EQ(done.Find("removed")->Items().size(), 2u);
  EXPECT_FALSE(Exists(Org() + "\\local_a.json"));
  EXPECT_FALSE(Exists(Transcript()));
  EXPECT_TRUE(Exists(Org() + "\\local_x.json"));

  const json::Value after = Backups();
  // The restore made a backup of its own, and the newest comes first, so the import has moved to
  // index 1.
  ASSERT_EQ(after.Items().size(), 2u);
  EXPECT_EQ(Text(after.Items()[0], "kind"), "restore");
  // This is the member that was null in the dry run; a real restore names the folder it made.
  EXPECT_EQ(Text(after.Items()[0], "path"), Text(done, "backupDir"));
  // For a restore the source is the name of the backup it used, where the import gave the path of
  // the package.
  EXPECT_EQ(Text(after.Items()[0], "source"), name);
  EXPECT_EQ(Text(after.Items()[1], "name"), name);

  // The restore taken back: the session is there again.
  const TRun again = RunCli({"restore", "--last", "--ignore-running"});
  // By now --last means the backup made by the restore, not the import's. It holds the two removed
  // files, hence 2 put back and 0 removed.
  EXPECT_EQ(again.exitCode, 0u) << again.err;
  EXPECT_TRUE(again.out.find("Wiederhergestellt: 2 Dateien zurückgelegt, 0 Dateien entfernt, "
                             "0 Dateien behalten.\r\n") != std::string::npos)
      << again.out;
  EXPECT_TRUE(Exists(Org() + "\\local_a.json"));
  EXPECT_TRUE(Exists(Transcript()));
}

// The order matters: the first checks need a home without a backups folder, which PutFile and the
// import create later on.
TEST_F(CliRestore, UsageUnknownNamesAndDeletion) {
  const TRun none = RunCli({"restore", "--last"});
  EXPECT_EQ(none.exitCode, 1u);
  EXPECT_EQ(none.err, "Es gibt noch keinen Sicherungsordner.\r\n");
  // Listing nothing is a success with a note on standard error, whereas restoring from nothing
  // above is a failure with the same text.
  const TRun empty = RunCli({"backups"});
  EXPECT_EQ(empty.exitCode, 0u);
  EXPECT_EQ(empty.err, "Es gibt noch keinen Sicherungsordner.\r\n");
  EXPECT_EQ(RunCli({"backups", "--json"}).out, "[\r\n]\r\n");

  // A restore takes exactly one of a name and --last, and --delete needs a name. Such mistakes end
  // with 2, a failed run with 1.
  EXPECT_EQ(RunCli({"restore"}).exitCode, 2u);
  EXPECT_EQ(RunCli({"restore", "a", "--last"}).exitCode, 2u);
  EXPECT_EQ(RunCli({"restore", "a", "b"}).exitCode, 2u);
  EXPECT_EQ(RunCli({"backups", "--delete"}).exitCode, 2u);
  EXPECT_EQ(RunCli({"restore", "--help"}).exitCode, 0u);

  const std::string backups = home + "\\.claude\\backups";
  PutFile(backups + "\\eigenes\\x", "x");
  // A folder that exists but is not Mappenzug's, a step up to .claude itself, and a name with no
  // folder behind it. All three get the same refusal.
  for (const char* name : {"eigenes", "..", "mappenzug-20260101-120000"}) {
    const TRun refused = RunCli({"backups", "--delete", name});
    EXPECT_EQ(refused.exitCode, 1u) << name;
    EXPECT_EQ(refused.err,
              "Es gibt keinen Sicherungsordner " + std::string(name) + " von Mappenzug.\r\n");
    EXPECT_EQ(RunCli({"restore", name, "--ignore-running"}).exitCode, 1u) << name;
  }
  EXPECT_TRUE(Exists(backups + "\\eigenes\\x"));

  ASSERT_EQ(RunCli({"import", file, "--ignore-running"}).exitCode, 0u);
  // The name is made during the import, so it is read from the listing. This relies on "eigenes"
  // not standing first there.
  const std::string name = Text(Backups().Items()[0], "name");
  const TRun deleted = RunCli({"backups", "--delete", name});
  EXPECT_EQ(deleted.exitCode, 0u) << deleted.err;
  EXPECT_EQ(deleted.out, "Sicherungsordner " + name + " gelöscht.\r\n");
  EXPECT_FALSE(Exists(backups + "\\" + name));
}

TEST_F(CliRestore, RefusedWhileClaudeRuns) {
  ASSERT_EQ(RunCli({"import", file, "--ignore-running"}).exitCode, 0u);
  // The child runs from a path ending in Claude\claude.exe and has to live until both runs below
  // are done, since the refusal depends on it.
  wintest::TChild claude(root + "\\Programs\\Claude\\claude.exe");
  const TRun refused = RunCli({"restore", "--last"});
  const TRun preview = RunCli({"restore", "--last", "--dry-run"});
  claude.End();
  // A code of its own, apart from 1 for failures and 2 for usage errors. The dry run below is let
  // through because it writes nothing.
  EXPECT_EQ(refused.exitCode, 3u);
  EXPECT_TRUE(refused.err.starts_with("Claude läuft noch.")) << refused.err;
  EXPECT_NE(refused.err.find("trotzdem wiederherstellen."), std::string::npos) << refused.err;
  EXPECT_EQ(preview.exitCode, 0u);
  EXPECT_TRUE(Exists(Org() + "\\local_a.json"));
}

}  // namespace
