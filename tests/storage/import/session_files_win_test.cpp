// What Claude Code keeps beside a session (plans, task lists, to-do lists) on real folder trees
// under Wine: exported with the session, imported into this computer's configuration folder
// with paths rewritten and every replaced file backed up, hostile names refused, and a package
// without them imported as before.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "base/error.h"
#include "paths/uPfade.h"
#include "storage/export/export.h"
#include "storage/import/import.h"
#include "storage/local/catalogue.h"
#include "storage/local/locations.h"
#include "storage/package/package_reader.h"
#include "tests/storage/import_tree.h"
#include "tests/storage/win_util.h"
#include "tests/support/test_helpers.h"

namespace {

using importtest::Escaped;
using wintest::Exists;
using wintest::GetFile;
using wintest::PutFile;

// Runs export and import against two folder trees below one temporary folder and compares the
// files, counters and backups that result. SetUp fills the source tree with one session, its plan,
// tasks and to-do lists, and similar files of others that must stay behind. Export scans a tree
// and writes the ZIP, and Import reads it into the target with C:\Users\anna mapped to the
// target's home. The tests on hostile names and on older packages write their package from a
// manifest built by hand instead. The slug below ties a transcript to its plan file, while tasks
// and to-do lists are found by the transcript's id.
const std::string kSlug = "funkelnder-tiger";
// Holds a path and CR LF ends on purpose: a plan is plain text, and the import must change
// neither.
const std::string kPlan = "# Plan\r\n\r\nErst C:\\Users\\anna\\Projekt\\a.txt lesen.\r\n";
// In the raw string the backslashes stay doubled, as JSON writes them, so a search for this path
// needs the escaped form.
const std::string kTask1 =
    R"({"id":"1","subject":"Lesen","file":"C:\\Users\\anna\\Projekt\\a.txt"})";
// Names no path, so it must arrive unchanged.
const std::string kTask2 = R"({"id":"2","subject":"Schreiben","status":"pending"})";
const std::string kWatermark = "2";
const std::string kTodoMain = R"([{"content":"Test","status":"pending","activeForm":"Teste"}])";
const std::string kTodoAgent = R"([{"content":"C:\\Users\\anna\\Projekt","status":"completed"}])";

// The entries of what travels beside the session, by name.
const std::vector<std::string> kEntries = {
    "plans/" + kSlug + ".md",  "tasks/t-eins/1.json",        "tasks/t-eins/.highwatermark",
    "tasks/t-eins/sub/2.json", "todos/t-eins-agent-a7.json", "todos/t-eins-agent-t-eins.json",
};

// The search goes on behind the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty, since it would be found at every
// position and the loop would not end.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
    text.replace(at, from.size(), to);
    at += to.size();
  }
  return text;
}

// A Windows package of one session with one transcript and nothing beside it.
importtest::TPackage OneSessionPackage() {
  importtest::TPackage pkg;
  pkg.Manifest.Format = "claude-mappenzug";
  pkg.Manifest.Version = 1;
  pkg.Manifest.SourceOS = "windows";
  auto s = std::make_unique<TManifestSession>();
  s->SessionId = "local_eins";
  s->Cwd = R"(C:\Users\anna\Projekt)";
  // Id, key and path have to agree with the projects entry added below. The plan and to-do lists
  // stay empty here, and the test on hostile names fills them.
  s->Transcripts.push_back({"t-eins", "C--Users-anna-Projekt", s->Cwd, false});
  pkg.Manifest.Sessions.push_back(std::move(s));
  pkg.Add("sessions/local_eins.json", R"({"sessionId":"local_eins"})");
  pkg.Add("projects/C--Users-anna-Projekt/t-eins.jsonl", "{}\n");
  return pkg;
}

// Gives each test its own source and target tree, so that a re-export from the target sees just
// what that test put there.
class SessionFilesImportTest : public ::testing::Test {
protected:
  void SetUp() override {
    root = temp.Str();
    source = Tree(root + "\\quelle");
    target = Tree(root + "\\ziel");
    wintest::MakeFolder(target.Home + "\\Projekt");
    // The account folder lies below the target's sessions root, which lets ScanSessions find the
    // imported session when the target is exported again.
    account = {"acc-1", "org-1", target.SessionsRoot() + "\\acc-1\\org-1", 0};
    wintest::MakeFolder(account.Dir);
    zipName = root + "\\paket.zip";

    // The cliSessionId links this metadata to t-eins.jsonl, and the same id names the tasks folder
    // and begins the to-do files' names.
    PutFile(source.SessionsRoot() + "\\konto\\org\\local_eins.json",
            R"({"sessionId":"local_eins","title":"Eins","cwd":"C:\\Users\\anna\\Projekt",)"
            R"("createdAt":1000,"lastActivityAt":5000,"cliSessionId":"t-eins"})");
    // Claude gives the slug when the session first plans, then writes it on every line.
    Transcript(R"({"type":"user","cwd":"C:\\Users\\anna\\Projekt"})"
               "\n"
               R"({"type":"user","cwd":"C:\\Users\\anna\\Projekt","slug":")" +
               kSlug + "\"}\n");
    PutFile(source.PlansDir() + "\\" + kSlug + ".md", kPlan);
    // No transcript names this slug, so the plan must not travel; the t-fremd files below play the
    // same part for tasks and to-do lists.
    PutFile(source.PlansDir() + "\\fremder-plan.md", "nicht dieser");
    PutFile(source.TasksDir() + "\\t-eins\\1.json", kTask1);
    PutFile(source.TasksDir() + "\\t-eins\\.highwatermark", kWatermark);
    PutFile(source.TasksDir() + "\\t-eins\\sub\\2.json", kTask2);
    PutFile(source.TasksDir() + "\\t-fremd\\1.json", kTask2);
    PutFile(source.TodosDir() + "\\t-eins-agent-t-eins.json", kTodoMain);
    PutFile(source.TodosDir() + "\\t-eins-agent-a7.json", kTodoAgent);
    PutFile(source.TodosDir() + "\\t-fremd-agent-t-fremd.json", kTodoMain);
  }

  // Only puts paths together and creates no folder, so a test can check that a target folder does
  // not exist after an import.
  static TLocations Tree(const std::string& base) {
    TLocations loc;
    loc.AppDir = base + "\\AppData\\Claude";
    loc.Home = base + "\\Anna";
    loc.ConfigDir = loc.Home + "\\.claude";
    return loc;
  }

  void Transcript(const std::string& bytes) const {
    PutFile(source.ProjectsDir() + "\\C--Users-anna-Projekt\\t-eins.jsonl", bytes);
  }

  void Export(const TLocations& loc, const std::string& zip) {
    // The member keeps the scanned sessions alive while the export works with plain pointers to
    // them. ASSERT_EQ needs a function that returns void, which is why the result is not returned.
    sessions = ScanSessions(loc);
    ASSERT_EQ(sessions.size(), 1u);
    ExportSessions({sessions[0].get()}, {}, loc, zip, [](const std::string&) {});
  }

  TImportResult Import(const std::string& zip, bool overwrite = false) const {
    const auto package = TImportPackage::Open(zip);
    const TPathMapper mapper({TPathRule::Create(R"(C:\Users\anna)", target.Home)},
                             {.SourceWindows = true});
    return ImportSessions(*package, {"local_eins"}, mapper, account, {.Overwrite = overwrite},
                          target, [](const std::string&) {});
  }

  static std::string EntryOf(const std::string& zip, const std::string& name) {
    const auto package = TImportPackage::Open(zip);
    // The marker tells a missing entry from an empty one.
    return package->HasEntry(name) ? package->ReadEntry(name) : std::string("(fehlt)");
  }

  // The entries below plans/, tasks/ and todos/.
  static std::vector<std::string> SessionFileEntries(const std::string& zip) {
    const auto package = TImportPackage::Open(zip);
    std::vector<std::string> names;
    for (const char* prefix : {"plans/", "tasks/", "todos/"})
      for (auto& name : package->EntriesUnder(prefix)) names.push_back(std::move(name));
    // Sorted by name, so that comparisons do not depend on the order of entries in the package.
    std::sort(names.begin(), names.end());
    return names;
  }

  testsupport::TempDir temp;
  std::string root, zipName;
  TLocations source, target;
  TAccountDir account;
  TSessionList sessions;
};

TEST_F(SessionFilesImportTest, PlanTasksAndTodosRoundTripWithTheirPathsMapped) {
  Export(source, zipName);
  // kEntries is not in byte order: .highwatermark sorts before 1.json, because the dot comes
  // before the digit.
  std::vector<std::string> expected = kEntries;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(SessionFileEntries(zipName), expected);  // nothing of other sessions
  EXPECT_EQ(EntryOf(zipName, "plans/" + kSlug + ".md"), kPlan);
  {
    const auto package = TImportPackage::Open(zipName);
    const TManifestTranscript& t = package->Manifest().Sessions[0]->Transcripts[0];
    // The manifest names a plan by its slug without .md, tasks by a mere flag, and to-do lists by
    // their full file names.
    EXPECT_EQ(t.Plans, std::vector<std::string>{kSlug});
    EXPECT_TRUE(t.HasTasks);
    std::vector<std::string> todos = t.Todos;
    std::sort(todos.begin(), todos.end());
    EXPECT_EQ(todos,
              (std::vector<std::string>{"t-eins-agent-a7.json", "t-eins-agent-t-eins.json"}));
  }

  const TImportResult result = Import(zipName);
  EXPECT_EQ(result.Imported, 1);
  EXPECT_EQ(result.PlanFiles, 1);
  // The watermark and the file in the subfolder count as well as 1.json.
  EXPECT_EQ(result.TaskFiles, 3);
  EXPECT_EQ(result.TodoFiles, 2);
  EXPECT_TRUE(result.BackupDir.empty());  // nothing there to replace
  // Both sides are escaped because the JSON files hold C:\\Users\\anna with doubled backslashes.
  const std::string from = Escaped(R"(C:\Users\anna)");
  const std::string to = Escaped(target.Home);
  EXPECT_EQ(GetFile(target.PlansDir() + "\\" + kSlug + ".md"), kPlan);  // byte for byte
  EXPECT_EQ(GetFile(target.TasksDir() + "\\t-eins\\1.json"), Replaced(kTask1, from, to));
  EXPECT_EQ(GetFile(target.TasksDir() + "\\t-eins\\.highwatermark"), kWatermark);
  EXPECT_EQ(GetFile(target.TasksDir() + "\\t-eins\\sub\\2.json"), kTask2);
  EXPECT_EQ(GetFile(target.TodosDir() + "\\t-eins-agent-t-eins.json"), kTodoMain);
  EXPECT_EQ(GetFile(target.TodosDir() + "\\t-eins-agent-a7.json"), Replaced(kTodoAgent, from, to));
  EXPECT_FALSE(Exists(target.PlansDir() + "\\fremder-plan.md"));

  // Exported again on this computer: the same entries, the same content modulo the paths.
  const std::string again = root + "\\wieder.zip";
  // Export expects exactly one session, so this also shows that the import left one that can be
  // scanned.
  Export(target, again);
  EXPECT_EQ(SessionFileEntries(again), expected);
  // The same replacement fits the plan too: its path has single backslashes, so the escaped text
  // is not found and the plan is expected unchanged.
  for (const std::string& name : kEntries)
    EXPECT_EQ(EntryOf(again, name), Replaced(EntryOf(zipName, name), from, to)) << name;
}

TEST_F(SessionFilesImportTest, SkippedSessionWritesNothingAndOverwriteBacksUpWhatItReplaces) {
  Export(source, zipName);
  const std::string plan = target.PlansDir() + "\\" + kSlug + ".md";
  const std::string tasks = target.TasksDir() + "\\t-eins";
  const std::string todo = target.TodosDir() + "\\t-eins-agent-t-eins.json";
  // Metadata under the same id makes the session count as present, so the first import skips it
  // and the second needs Overwrite.
  PutFile(account.Dir + "\\local_eins.json", R"({"sessionId":"local_eins"})");
  PutFile(plan, "alter Plan");
  PutFile(tasks + "\\1.json", "{}");
  PutFile(tasks + "\\3.json", R"({"id":"3"})");  // only here, stays and is backed up
  PutFile(todo, "[]");

  const TImportResult skipped = Import(zipName);
  EXPECT_EQ(skipped.Skipped, 1);
  EXPECT_EQ(skipped.PlanFiles + skipped.TaskFiles + skipped.TodoFiles, 0);
  EXPECT_EQ(GetFile(plan), "alter Plan");
  // Files the target lacks must not appear either, although writing them would replace nothing.
  EXPECT_FALSE(Exists(tasks + "\\sub"));
  EXPECT_FALSE(Exists(target.TodosDir() + "\\t-eins-agent-a7.json"));

  const TImportResult result = Import(zipName, true);
  EXPECT_EQ(result.Imported, 1);
  EXPECT_EQ(GetFile(plan), kPlan);
  // Tasks are merged into the existing folder: 3.json is not in the package and survives. The
  // backup still holds it, since the copy takes in the task folder's old files and not just
  // 1.json, which is replaced.
  EXPECT_EQ(GetFile(tasks + "\\3.json"), R"({"id":"3"})");
  EXPECT_EQ(GetFile(todo), kTodoMain);
  // Stops the test here, because the paths below would mean nothing with an empty backup folder.
  ASSERT_FALSE(result.BackupDir.empty());
  EXPECT_EQ(GetFile(result.BackupDir + "\\plans\\" + kSlug + ".md"), "alter Plan");
  EXPECT_EQ(GetFile(result.BackupDir + "\\tasks\\t-eins\\1.json"), "{}");
  EXPECT_EQ(GetFile(result.BackupDir + "\\tasks\\t-eins\\3.json"), R"({"id":"3"})");
  EXPECT_EQ(GetFile(result.BackupDir + "\\todos\\t-eins-agent-t-eins.json"), "[]");
  // A file that was not there has no copy.
  EXPECT_FALSE(Exists(result.BackupDir + "\\todos\\t-eins-agent-a7.json"));
}

TEST_F(SessionFilesImportTest, HostileSlugIsRefusedOnExport) {
  const std::string transcript = source.ProjectsDir() + "\\C--Users-anna-Projekt\\t-eins.jsonl";
  // The first slug is written as JSON text and decodes to ..\x. The error message shows the
  // decoded form, hence the separate variable below.
  for (const std::string slug : {R"(..\\x)", "a/b"}) {
    Transcript(R"({"type":"user","cwd":"C:\\Users\\anna\\Projekt","slug":")" + slug + "\"}\n");
    const std::string shown = slug == "a/b" ? slug : R"(..\x)";
    sessions = ScanSessions(source);
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_THROW_MSG(
        ExportSessions({sessions[0].get()}, {}, source, zipName, [](const std::string&) {}), TError,
        UnexportableNameText(transcript, shown))
        << shown;
    // The refusal must leave no package behind, and the second round relies on that too, as it
    // uses the same file name.
    EXPECT_FALSE(Exists(zipName));
  }
}

// Written by hand, as another computer's program might: each name refuses the whole run before
// anything is written.
TEST_F(SessionFilesImportTest, HostileNamesInThePackageAreRefusedOnImport) {
  struct Row {
    const char* name;
    std::vector<std::string> plans;
    std::vector<std::string> todos;
    std::string refused;
  };
  // The third name is a plain file name but begins with another transcript's id; the fourth holds
  // the right id, but only after a step out of the folder.
  const Row rows[] = {
      {"slug leaving the plans folder", {R"(..\x)"}, {}, R"(..\x)"},
      {"slug with a folder", {"a/b"}, {}, "a/b"},
      {"to-do list of another transcript",
       {},
       {"t-zwei-agent-t-zwei.json"},
       "t-zwei-agent-t-zwei.json"},
      {"to-do list leaving its folder",
       {},
       {R"(..\t-eins-agent-x.json)"},
       R"(..\t-eins-agent-x.json)"},
  };
  for (const Row& row : rows) {
    // Built anew for each row, so that one row's names do not carry over into the next.
    importtest::TPackage pkg = OneSessionPackage();
    pkg.Manifest.Sessions[0]->Transcripts[0].Plans = row.plans;
    pkg.Manifest.Sessions[0]->Transcripts[0].Todos = row.todos;
    pkg.Write(zipName);
    EXPECT_THROW_MSG(
        Import(zipName), TError,
        "Ungültiger Name in manifest.json: „" + row.refused + "“. Es wurde nichts importiert.")
        << row.name;
    // ReadTree lists files and not empty folders, so this says that no file was written. The
    // account folder lies outside the configuration folder and is checked separately.
    EXPECT_EQ(importtest::ReadTree(target.ConfigDir), importtest::TTree{}) << row.name;
    EXPECT_FALSE(Exists(account.Dir + "\\local_eins.json")) << row.name;
  }
}

TEST_F(SessionFilesImportTest, PackageWithoutThemImportsAsBefore) {
  // As an older export writes it: no such keys, no such entries.
  importtest::TPackage pkg = OneSessionPackage();
  pkg.Write(zipName);
  // An empty plan list leaves its key out of the manifest, which makes this package look like an
  // older one.
  EXPECT_EQ(pkg.Manifest.Serialize().find("plans"), std::string::npos);

  const TImportResult result = Import(zipName);
  EXPECT_EQ(result.Imported, 1);
  EXPECT_EQ(result.PlanFiles + result.TaskFiles + result.TodoFiles, 0);
  // Even the folders must be absent: with nothing to write, the import does not create them.
  EXPECT_FALSE(Exists(target.PlansDir()));
  EXPECT_FALSE(Exists(target.TasksDir()));
  EXPECT_FALSE(Exists(target.TodosDir()));
  EXPECT_TRUE(Exists(account.Dir + "\\local_eins.json"));
}

}  // namespace
