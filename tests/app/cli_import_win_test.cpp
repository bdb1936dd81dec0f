// mappenzug-cli import as its own process: the preview of --dry-run, the import's result text,
// the choice of account and sessions, the refusal while Claude runs, the removal of what killed
// relinks left behind, and its exit codes.
#include <windows.h>

#include <gtest/gtest.h>

#include <set>

#include "base/json.h"
#include "paths/uPfade.h"
#include "storage/package/manifest.h"
#include "tests/app/cli_run_win.h"
#include "tests/storage/child_process_win.h"
#include "tests/storage/import_tree.h"
#include "tests/support/test_helpers.h"

namespace {

using clitest::RunCli;
using clitest::TRun;
using wintest::Exists;
using wintest::PutFile;

const std::string kUsage =
    "Aufruf: mappenzug-cli import FILE [--rule FROM TO]... [--no-default-rule] [--account ID] "
    "[--id ID]... [--overwrite] [--no-memory] [--no-history] [--dry-run] [--ignore-running] "
    "[--json]\r\n";
const std::string kClosing =
    "\r\n\r\nClaude jetzt (neu) öffnen, die Sitzungen erscheinen in der Seitenleiste.\r\n";
const std::string kMissing = "  (Ordner fehlt)";
const std::string kWarn = "⚠ ";

class CliImport : public ::testing::Test {
protected:
  void SetUp() override {
    root = temp.Str() + "\\Import für Jürgen";
    app = root + "\\app";
    home = root + "\\home";
    env.Set("MAPPENZUG_APPDIR", app.c_str());
    env.Set("MAPPENZUG_CONFIGDIR", (home + "\\.claude").c_str());
    env.Set("MAPPENZUG_HOME", home.c_str());
    file = root + "\\paket.zip";
    // Two Mac sessions: one below the home folder, one on another volume.
    TManifest& m = pkg.Manifest;
    m.Format = "claude-mappenzug";
    m.Version = 1;
    m.SourceHome = "/Users/demo";
    Session("local_a", "Webshop", "/Users/demo/Code/webshop", "acc-2", "org-2");
    Session("local_b", "Bericht März", "/Volumes/Daten/berichte", "acc-2", "org-2");
    pkg.Add("projects/-Users-demo-Code-webshop/memory/MEMORY.md", "# webshop\n");
    m.Memories = {{"-Users-demo-Code-webshop", "/Users/demo/Code/webshop"}};
    pkg.Write(file);
    wintest::MakeFolder(home + "\\Code\\webshop");
  }
  void TearDown() override { wintest::RemoveTree(root); }

  void Session(const std::string& id, const std::string& title, const std::string& cwd,
               const std::string& accountId, const std::string& orgId) {
    auto s = std::make_unique<TManifestSession>();
    s->SessionId = id;
    s->AccountId = accountId;
    s->OrgId = orgId;
    s->Title = title;
    s->Cwd = cwd;
    const std::string key = ProjectKeyFor(cwd);
    s->Transcripts = {{"t-" + id, key, cwd, false, {}}};
    pkg.Manifest.Sessions.push_back(std::move(s));
    pkg.Add("sessions/" + id + ".json",
            "{\"cwd\":\"" + cwd + "\",\"cliSessionId\":\"t-" + id + "\"}");
    pkg.Add("projects/" + key + "/t-" + id + ".jsonl", "{\"cwd\":\"" + cwd + "\"}\n");
  }
  std::string OrgDir(const std::string& accountOrg) const {
    return app + "\\claude-code-sessions\\" + accountOrg;
  }
  void Accounts() {
    wintest::MakeFolder(OrgDir("acc-1\\org-1"));
    wintest::MakeFolder(OrgDir("acc-2\\org-2"));
    PutFile(OrgDir("acc-1\\org-1") + "\\local_x.json", "{}");  // most sessions: listed first
  }

  testsupport::TempDir temp;
  wintest::TEnvGuard env;
  std::string root, app, home, file;
  importtest::TPackage pkg;
};

TEST_F(CliImport, HelpAndUsageErrors) {
  const TRun help = RunCli({"import", "--help"});
  EXPECT_EQ(help.exitCode, 0u);
  EXPECT_TRUE(help.out.starts_with(kUsage + "\r\n")) << help.out;
  EXPECT_NE(RunCli({"--help"}).out.find("\r\n  import    "), std::string::npos);
  struct Row {
    const char* name;
    std::vector<std::string> args;
    std::string message;
  };
  const Row rows[] = {
      {"no file", {"import"}, "Keine Export-Datei angegeben."},
      {"rule with one path",
       {"import", file, "--rule", "/a"},
       "Option --rule erwartet zwei Werte."},
      {"unknown option", {"import", file, "--force"}, "Unbekannte Option: --force"},
      {"two files", {"import", file, file}, "Unerwartetes Argument: " + file},
  };
  for (const auto& row : rows) {
    const TRun run = RunCli(row.args);
    EXPECT_EQ(run.exitCode, 2u) << row.name;
    EXPECT_EQ(run.err, row.message + "\r\n" + kUsage) << row.name;
    EXPECT_EQ(run.out, "") << row.name;
  }
}

TEST_F(CliImport, DryRunShowsTheRowsAndWritesNothing) {
  Accounts();
  PutFile(OrgDir("acc-2\\org-2") + "\\local_b.json", "{}");
  const std::string data = root + "\\D";
  const auto tree = importtest::ReadTree(root);

  // The account of the package's first session is preselected: local_b is present there.
  const TRun text = RunCli({"import", file, "--rule", "/Volumes/Daten", data, "--dry-run"});
  EXPECT_EQ(text.exitCode, 0u) << text.err;
  const std::string web = home + "\\Code\\webshop";
  const std::string ber = data + "\\berichte";
  const std::string folderColumn = kWarn + ber + kMissing;
  EXPECT_NE(text.out.find("Webshop  "), std::string::npos) << text.out;
  EXPECT_NE(text.out.find(web + "  "), std::string::npos) << text.out;
  EXPECT_NE(text.out.find(folderColumn + "  vorhanden, wird übersprungen\r\n"), std::string::npos)
      << text.out;
  EXPECT_TRUE(text.out.starts_with("Titel  ")) << text.out;

  const TRun json = RunCli({"import", file, "--rule", "/Volumes/Daten", data, "--dry-run",
                            "--overwrite", "--id", "local_b", "--json"});
  EXPECT_EQ(json.exitCode, 0u) << json.err;
  const json::Value doc = json::Parse(json.out);
  EXPECT_EQ(doc.Find("account")->Text(), "acc-2/org-2");
  const auto& rules = doc.Find("rules")->Items();
  ASSERT_EQ(rules.size(), 2u);
  EXPECT_EQ(rules[0].Find("from")->Text(), "/Users/demo");
  EXPECT_EQ(rules[0].Find("to")->Text(), home);
  EXPECT_EQ(rules[1].Find("to")->Text(), data);
  const auto& rows = doc.Find("rows")->Items();
  ASSERT_EQ(rows.size(), 2u);
  json::Value expected = json::Value::Object();
  expected.Add("sessionId", json::Value::String("local_a"));
  expected.Add("title", json::Value::String("Webshop"));
  expected.Add("newCwd", json::Value::String(web));
  expected.Add("cwdExists", json::Value::Bool(true));
  expected.Add("alreadyPresent", json::Value::Bool(false));
  expected.Add("selected", json::Value::Bool(false));  // not among the --id
  expected.Add("status", json::Value::String("neu, wird nicht importiert"));
  EXPECT_EQ(rows[0], expected);
  EXPECT_EQ(rows[1].Find("status")->Text(), "wird überschrieben");
  EXPECT_TRUE(rows[1].Find("selected")->BoolValue());
  EXPECT_TRUE(rows[1].Find("alreadyPresent")->BoolValue());

  // Without any account folder the preview still shows, with no account, and says that the
  // import would fail (regression: it looked like a normal preview).
  wintest::RemoveTree(app);
  const TRun none = RunCli({"import", file, "--dry-run", "--json", "--no-default-rule"});
  EXPECT_EQ(none.exitCode, 1u);
  EXPECT_EQ(none.err,
            "Der Import würde fehlschlagen: Kein Konto-Ordner gefunden. Claude öffnen, "
            "im Code-Tab eine Sitzung starten, dann erneut versuchen.\r\n");
  const json::Value noneDoc = json::Parse(none.out);
  EXPECT_TRUE(noneDoc.Find("account")->IsNull());
  EXPECT_TRUE(noneDoc.Find("rules")->Items().empty());
  EXPECT_EQ(noneDoc.Find("rows")->Items()[0].Find("newCwd")->Text(), "/Users/demo/Code/webshop");
  Accounts();
  PutFile(OrgDir("acc-2\\org-2") + "\\local_b.json", "{}");
  EXPECT_EQ(importtest::ReadTree(root), tree);
}

// Regression: the dry run showed a package whose names the import refuses as if it could be
// imported. It now says what the import would say, for the sessions chosen and the options given.
TEST_F(CliImport, DryRunSaysWhatTheImportWouldRefuse) {
  Accounts();
  pkg.Manifest.Sessions[1]->FileHistory = {"."};
  pkg.Add("file-history/./f@v1", "alt");
  pkg.Write(file);
  const std::string refused =
      "Der Import würde fehlschlagen: Ungültiger Name in manifest.json: „.“.\r\n";
  struct Row {
    const char* name;
    std::vector<std::string> options;
    unsigned exitCode;
    std::string err;
  };
  const Row rows[] = {
      {"all sessions", {}, 1, refused},
      {"the refused session chosen", {"--id", "local_b"}, 1, refused},
      {"only the other session", {"--id", "local_a"}, 0, ""},
      {"without the file history", {"--no-history"}, 0, ""},
  };
  const auto tree = importtest::ReadTree(root);
  for (const Row& row : rows) {
    std::vector<std::string> args = {"import", file, "--dry-run"};
    args.insert(args.end(), row.options.begin(), row.options.end());
    const TRun run = RunCli(args);
    EXPECT_EQ(run.exitCode, row.exitCode) << row.name;
    EXPECT_EQ(run.err, row.err) << row.name;
    EXPECT_TRUE(run.out.starts_with("Titel  ")) << row.name << ": " << run.out;
  }
  // And the import itself refuses as the dry run said, before writing anything.
  const TRun imported = RunCli({"import", file, "--ignore-running"});
  EXPECT_EQ(imported.exitCode, 1u);
  EXPECT_EQ(imported.err, "Ungültiger Name in manifest.json: „.“. Es wurde nichts importiert.\r\n");
  EXPECT_EQ(importtest::ReadTree(root), tree);
}

// Regression: a rule's target without its drive ("X") was written into every session as it
// stood ("cwd":"X\\Code\\webshop"). The dry run names the rule, the import refuses it before
// writing anything, with overwriting too.
TEST_F(CliImport, RefusesARuleWhoseTargetIsNoFullFolder) {
  Accounts();
  const std::string refused =
      "Die Regel „/Users/demo“ → „X“ hat kein vollständiges Ziel: Der Pfad auf diesem PC muss "
      "mit einem Laufwerk (C:\\) oder einer Freigabe (\\\\Server\\Freigabe) beginnen.";
  const auto tree = importtest::ReadTree(root);
  const TRun preview = RunCli({"import", file, "--rule", "/Users/demo", "X", "--dry-run"});
  EXPECT_EQ(preview.exitCode, 1u);
  EXPECT_EQ(preview.err, "Der Import würde fehlschlagen: " + refused + "\r\n");
  EXPECT_TRUE(preview.out.starts_with("Titel  ")) << preview.out;
  struct Row {
    const char* name;
    std::vector<std::string> args;
  };
  const Row rows[] = {
      {"new sessions", {"import", file, "--rule", "/Users/demo", "X", "--ignore-running"}},
      {"overwriting named ones",
       {"import", file, "--rule", "/Users/demo", "X", "--id", "local_a", "--overwrite",
        "--ignore-running"}},
  };
  for (const Row& row : rows) {
    const TRun run = RunCli(row.args);
    EXPECT_EQ(run.exitCode, 1u) << row.name;
    EXPECT_EQ(run.err, refused + "\r\n") << row.name;
    EXPECT_EQ(run.out, "") << row.name;
    EXPECT_EQ(importtest::ReadTree(root), tree) << row.name;
  }
  // A full target goes ahead.
  const TRun full = RunCli({"import", file, "--rule", "/Users/demo", home, "--dry-run"});
  EXPECT_EQ(full.exitCode, 0u) << full.err;
}

// Regression: a relative package name was handed on as it stood and could not be opened.
TEST_F(CliImport, RelativePackageName) {
  Accounts();
  wchar_t previous[MAX_PATH];
  ::GetCurrentDirectoryW(MAX_PATH, previous);
  ASSERT_TRUE(::SetCurrentDirectoryW(ToWide(root).c_str()));
  const TRun run = RunCli({"import", "paket.zip", "--dry-run"});
  const TRun imported = RunCli({"import", ".\\PAKET.ZIP", "--ignore-running"});
  ::SetCurrentDirectoryW(previous);
  EXPECT_EQ(run.exitCode, 0u) << run.err;
  EXPECT_EQ(imported.exitCode, 0u) << imported.err;
  EXPECT_TRUE(imported.out.starts_with("2 Sitzungen importiert.")) << imported.out;
}

// Regression: the proposed rule came first and won among equally long sources, so a rule for
// the package's own home folder did nothing.
TEST_F(CliImport, RuleForTheSourceHomeOverridesTheProposedOne) {
  Accounts();
  const std::string elsewhere = root + "\\anderswo";
  const TRun run =
      RunCli({"import", file, "--rule", "/Users/demo", elsewhere, "--dry-run", "--json"});
  EXPECT_EQ(run.exitCode, 0u) << run.err;
  const json::Value doc = json::Parse(run.out);
  EXPECT_EQ(doc.Find("rows")->Items()[0].Find("newCwd")->Text(), elsewhere + "\\Code\\webshop");
}

TEST_F(CliImport, ImportsNewSessionsThenSkipsThem) {
  Accounts();
  const TRun first = RunCli({"import", file, "--ignore-running"});
  EXPECT_EQ(first.exitCode, 0u) << first.err;
  EXPECT_EQ(first.err, "1/2: Webshop\r\n2/2: Bericht März\r\n");
  EXPECT_EQ(first.out,
            "2 Sitzungen importiert.\r\nMemory: 1 Datei neu, 0 vorhandene belassen." + kClosing);
  // Into the account of the package's first session.
  EXPECT_TRUE(Exists(OrgDir("acc-2\\org-2") + "\\local_a.json"));
  EXPECT_TRUE(Exists(home + "\\.claude\\projects\\" + ProjectKeyFor(home + "\\Code\\webshop") +
                     "\\t-local_a.jsonl"));

  // Every session is present now: the default choice is empty, and the result says plainly
  // that nothing was imported and why (regression: it ended with the advice to open Claude).
  const TRun again = RunCli({"import", file, "--json"});
  EXPECT_EQ(again.exitCode, 0u) << again.err;
  EXPECT_EQ(again.out,
            "{\r\n  \"imported\": 0,\r\n  \"skipped\": 2,\r\n  \"memoryFiles\": 0,\r\n"
            "  \"memoryKept\": 0,\r\n  \"backupDir\": \"\"\r\n}\r\n");
  const TRun againText = RunCli({"import", file});
  EXPECT_EQ(againText.exitCode, 0u) << againText.err;
  // --overwrite alone replaces them (regression: it took the new ones only, so the advice
  // named --id as well).
  EXPECT_EQ(againText.out,
            "Keine Sitzung importiert: Die gewählten Sitzungen sind schon vorhanden. "
            "Mit --overwrite werden sie ersetzt.\r\n");

  // Named sessions are skipped, or with --overwrite replaced after a backup.
  const TRun skipped = RunCli({"import", file, "--id", "local_a", "--account", "acc-2/org-2"});
  EXPECT_EQ(
      skipped.out,
      "Keine Sitzung importiert: Die gewählte Sitzung ist schon vorhanden. "
      "Mit --overwrite wird sie ersetzt.\r\nMemory: 0 Dateien neu, 1 vorhandene belassen.\r\n");
  const TRun replaced = RunCli({"import", file, "--id", "local_a", "--overwrite", "--no-memory"});
  const std::string backupLine =
      "\r\nSicherung der ersetzten Dateien: " + home + "\\.claude\\backups\\mappenzug-";
  EXPECT_TRUE(replaced.out.starts_with("1 Sitzung importiert." + backupLine)) << replaced.out;
  EXPECT_TRUE(replaced.out.ends_with(kClosing)) << replaced.out;
}

// Regression: on a tree that held some of the package's sessions, the dry run with --overwrite
// called them "wird überschrieben", but the import without --id took only the new ones and
// replaced nothing. The dry run's "selected" is now exactly what the import writes, for every
// choice of sessions and overwriting.
TEST_F(CliImport, DryRunSelectsExactlyWhatTheImportWrites) {
  Session("local_c", "Notizen", "/Users/demo/Code/webshop", "acc-2", "org-2");
  pkg.Write(file);
  const std::string org = OrgDir("acc-2\\org-2");
  const auto localTree = [&] {
    wintest::RemoveTree(app);
    wintest::RemoveTree(home + "\\.claude");
    Accounts();
    // Two of the three sessions are here already, with local changes.
    PutFile(org + "\\local_a.json", "{\"title\":\"lokal a\"}");
    PutFile(org + "\\local_c.json", "{\"title\":\"lokal c\"}");
  };
  struct Row {
    const char* name;
    std::vector<std::string> options;
    std::set<std::string> written;
  };
  const Row rows[] = {
      {"new ones", {}, {"local_b"}},
      {"overwriting, no --id", {"--overwrite"}, {"local_a", "local_b", "local_c"}},
      {"a present one named", {"--id", "local_c"}, {}},
      {"a present one named, overwriting", {"--id", "local_c", "--overwrite"}, {"local_c"}},
      {"new and present named", {"--id", "local_b", "--id", "local_a"}, {"local_b"}},
  };
  for (const Row& row : rows) {
    localTree();
    std::vector<std::string> args = {"import", file, "--ignore-running", "--json"};
    args.insert(args.end(), row.options.begin(), row.options.end());
    std::vector<std::string> dryRun = args;
    dryRun.push_back("--dry-run");
    const TRun preview = RunCli(dryRun);
    ASSERT_EQ(preview.exitCode, 0u) << row.name << ": " << preview.err;
    std::set<std::string> selected;
    for (const json::Value& r : json::Parse(preview.out).Find("rows")->Items()) {
      if (r.Find("selected")->BoolValue()) selected.insert(r.Find("sessionId")->Text());
      // What the preview calls replaced is replaced.
      if (r.Find("status")->Text() == "wird überschrieben" && !row.options.empty() &&
          row.options.front() == "--overwrite") {
        EXPECT_TRUE(r.Find("selected")->BoolValue()) << row.name;
      }
    }
    EXPECT_EQ(selected, row.written) << row.name;

    const auto before = importtest::ReadTree(org);
    const TRun run = RunCli(args);
    ASSERT_EQ(run.exitCode, 0u) << row.name << ": " << run.err;
    const json::Value result = json::Parse(run.out);
    EXPECT_EQ(result.Find("imported")->Text(), std::to_string(selected.size())) << row.name;
    std::set<std::string> written;
    for (const auto& [name, bytes] : importtest::ReadTree(org)) {
      const auto old = before.find(name);
      if (old == before.end() || old->second != bytes)
        written.insert(name.substr(0, name.size() - 5));
    }
    EXPECT_EQ(written, selected) << row.name;
    // Every replaced metadata file is in the run's backup, as it was.
    const std::string backupDir = result.Find("backupDir")->Text();
    for (const std::string& id : written) {
      if (!before.contains(id + ".json")) continue;
      EXPECT_EQ(
          wintest::GetFile(backupDir + "\\claude-code-sessions\\acc-2\\org-2\\" + id + ".json"),
          before.at(id + ".json"))
          << row.name;
    }
  }
}

// Regression: an import that failed part-way said only the cause, though it had imported
// sessions and replaced files into a backup folder.
TEST_F(CliImport, FailureSaysHowManySessionsWereImportedAndWhereTheBackupLies) {
  Session("local_c", "Notizen", "/Users/demo/Code/webshop", "acc-2", "org-2");
  std::erase_if(pkg.Entries,
                [](const auto& entry) { return entry.first == "sessions/local_c.json"; });
  pkg.Write(file);
  Accounts();
  PutFile(OrgDir("acc-2\\org-2") + "\\local_a.json", "{\"title\":\"lokal\"}");
  const TRun run = RunCli({"import", file, "--overwrite", "--ignore-running"});
  EXPECT_EQ(run.exitCode, 1u);
  EXPECT_EQ(run.out, "");
  const std::string backups = home + "\\.claude\\backups\\mappenzug-";
  const std::string start =
      "1/3: Webshop\r\n2/3: Bericht März\r\n3/3: Notizen\r\n"
      "Eintrag fehlt in der ZIP-Datei: sessions/local_c.json\r\n"
      "Vor dem Fehler wurden 2 Sitzungen importiert.\r\nSicherung der ersetzten Dateien: " +
      backups;
  EXPECT_TRUE(run.err.starts_with(start)) << run.err;
  const std::string line = "Sicherung der ersetzten Dateien: ";
  const std::size_t at = run.err.find(line) + line.size();
  const std::string backup = run.err.substr(at, run.err.find("\r\n", at) - at);
  EXPECT_EQ(wintest::GetFile(backup + "\\claude-code-sessions\\acc-2\\org-2\\local_a.json"),
            "{\"title\":\"lokal\"}");
  EXPECT_TRUE(Exists(OrgDir("acc-2\\org-2") + "\\local_b.json"));
}

// Regression: a relink killed while its temporary package existed left it for good. Every
// import removes such packages first.
TEST_F(CliImport, RemovesTheRelinkPackagesOfRunsNoLongerAlive) {
  Accounts();
  // RunCli writes its output files below the temporary folder, too: a path without umlauts.
  const std::string tmp = temp.Str() + "\\tmp";
  wintest::UseTemporaryFolder(env, tmp);
  const std::string dead = tmp + "\\mappenzug-umhaengen-mappenzug-20250101-000000-7";
  PutFile(dead + ".zip", "killed");
  PutFile(dead + ".lock", "");
  const TRun run = RunCli({"import", file, "--id", "local_a", "--ignore-running"});
  EXPECT_EQ(run.exitCode, 0u) << run.err;
  EXPECT_FALSE(Exists(dead + ".zip"));
  EXPECT_FALSE(Exists(dead + ".lock"));
}

TEST_F(CliImport, Failures) {
  struct Row {
    const char* name;
    bool accounts;
    std::vector<std::string> args;
    std::string message;
  };
  const Row rows[] = {
      {"no account folder",
       false,
       {"import", file},
       "Kein Konto-Ordner gefunden. Claude öffnen, im Code-Tab eine Sitzung starten, "
       "dann erneut versuchen."},
      {"unknown account",
       true,
       {"import", file, "--account", "acc-9/org-9"},
       "Kein Konto-Ordner „acc-9/org-9“ in " + app + "\\claude-code-sessions."},
      {"id not in the package",
       true,
       {"import", file, "--id", "local_a", "--id", "local_z"},
       "Sitzung „local_z“ ist nicht in der Datei."},
      {"no package", true, {"import", root + "\\fehlt.zip"}, ""},
  };
  for (const auto& row : rows) {
    if (row.accounts) Accounts();
    const auto tree = importtest::ReadTree(root);
    const TRun run = RunCli(row.args);
    EXPECT_EQ(run.exitCode, 1u) << row.name;
    if (!row.message.empty()) {
      EXPECT_EQ(run.err, row.message + "\r\n") << row.name;
    }
    EXPECT_EQ(run.out, "") << row.name;
    EXPECT_EQ(importtest::ReadTree(root), tree) << row.name;
  }
}

TEST_F(CliImport, RefusedWhileClaudeRuns) {
  Accounts();
  wintest::TChild claude(root + "\\Programs\\Claude\\claude.exe");
  const TRun refused = RunCli({"import", file});
  const TRun preview = RunCli({"import", file, "--dry-run"});
  const TRun ignored = RunCli({"import", file, "--ignore-running", "--id", "local_b"});
  claude.End();

  EXPECT_EQ(refused.exitCode, 3u);
  EXPECT_EQ(refused.out, "");
  EXPECT_TRUE(refused.err.starts_with("Claude läuft noch.")) << refused.err;
  EXPECT_EQ(preview.exitCode, 0u);
  EXPECT_EQ(ignored.exitCode, 0u) << ignored.err;
  EXPECT_TRUE(ignored.out.starts_with("1 Sitzung importiert.")) << ignored.out;
  EXPECT_TRUE(Exists(OrgDir("acc-2\\org-2") + "\\local_b.json"));
  EXPECT_FALSE(Exists(OrgDir("acc-2\\org-2") + "\\local_a.json"));
}

}  // namespace
