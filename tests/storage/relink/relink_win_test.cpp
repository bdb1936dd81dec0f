// relink on real folder trees under Wine: which targets it refuses, sessions of several account
// folders in one run, a run that fails part-way and the one that completes it, transcripts
// that a session staying where it is still reads, and the temporary packages of dead runs.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <utility>

#include "base/error.h"
#include "base/progress.h"
#include "paths/project_key.h"
#include "storage/files/fs.h"
#include "storage/local/catalogue.h"
#include "storage/local/locations.h"
#include "storage/relink/relink.h"
#include "tests/storage/import_tree.h"
#include "tests/support/test_helpers.h"

namespace {

using importtest::Escaped;
using importtest::ReadTree;
using importtest::TTree;
using testsupport::MessageOf;
using wintest::Exists;
using wintest::GetFile;
using wintest::PutFile;

const std::string kOld = "C:\\Users\\demo\\alt";
const std::string kNew = "D:\\neu";

std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> files, folders;
  ListFolder(folder, &files, &folders);
  std::sort(folders.begin(), folders.end());
  return folders;
}

std::vector<std::string> FileNames(const std::string& folder) {
  std::vector<std::string> files;
  ListFolder(folder, &files, nullptr);
  std::sort(files.begin(), files.end());
  return files;
}

class RelinkTest : public ::testing::Test {
protected:
  void SetUp() override { Use(temp.Str() + "\\a"); }

  // Claude's folders below root.
  void Use(const std::string& root) {
    loc.AppDir = root + "\\app";
    loc.ConfigDir = root + "\\cfg";
    loc.Home = root + "\\home";
  }

  // A metadata file in account folder "account\org" naming the transcripts; the title is the
  // id, and a larger time lists the session earlier.
  void Session(const std::string& account, const std::string& id, const std::string& cwd,
               const std::vector<std::string>& transcripts, int time) const {
    std::string json = R"({"sessionId":")" + id + R"(","title":")" + id + R"(","cwd":")" +
                       Escaped(cwd) + R"(","lastActivityAt":)" + std::to_string(time);
    if (!transcripts.empty()) json += R"(,"cliSessionId":")" + transcripts[0] + "\"";
    if (transcripts.size() > 1) json += R"(,"priorCliSessionIds":[")" + transcripts[1] + "\"]";
    PutFile(loc.SessionsRoot() + "\\" + account + "\\" + id + ".json", json + "}");
  }

  std::string ProjectFolder(const std::string& cwd) const {
    return loc.ProjectsDir() + "\\" + ProjectKeyFor(cwd);
  }

  // A transcript recording cwd, in cwd's project folder.
  void Transcript(const std::string& cwd, const std::string& id) const {
    PutFile(ProjectFolder(cwd) + "\\" + id + ".jsonl",
            R"({"type":"user","cwd":")" + Escaped(cwd) + "\"}\n");
  }

  TRelinkResult RunRelink(const std::string& account = "",
                          const TProgressProc& progress = nullptr) const {
    const TSessionList sessions = ScanSessions(loc);
    return Relink(PlanRelink(sessions, kOld, kNew, account, loc), loc, progress);
  }

  // The project key under which the catalogue now finds the session's first transcript.
  std::string ListedKey(const std::string& id) const {
    for (const auto& s : ScanSessions(loc)) {
      if (s->SessionId == id) return s->Transcripts.empty() ? "" : s->Transcripts[0].ProjectKey;
    }
    return "(no session)";
  }

  testsupport::TempDir temp;
  TLocations loc;
};

TEST_F(RelinkTest, TargetMustBeAFullPathOutsideTheOldFolder) {
  Session("acc\\org", "local_a", kOld + "\\p", {}, 1);
  const TSessionList sessions = ScanSessions(loc);
  struct Row {
    const char* to;
    const char* message;
  };
  const Row rows[] = {
      // Regression: a relative target was written into metadata and transcripts as it stood.
      {"neu", "Der neue Ordner neu ist kein vollständiger Pfad."},
      {"D:", "Der neue Ordner D: ist kein vollständiger Pfad."},
      {"D:neu", "Der neue Ordner D:neu ist kein vollständiger Pfad."},
      // Regression: the same folder in another spelling was taken for one inside it.
      {"C:/Users/demo/alt",
       "Alter und neuer Ordner sind derselbe Ordner: C:\\Users\\demo\\alt "
       "und C:/Users/demo/alt."},
      {"c:\\users\\DEMO\\alt\\",
       "Alter und neuer Ordner sind derselbe Ordner: "
       "C:\\Users\\demo\\alt und c:\\users\\DEMO\\alt."},
      {"C:\\Users\\demo\\alt\\neu",
       "Der neue Ordner C:\\Users\\demo\\alt\\neu liegt im alten Ordner C:\\Users\\demo\\alt."},
      {"D:\\", "(no error)"},
      {"\\\\server\\freigabe\\neu", "(no error)"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(MessageOf([&] { PlanRelink(sessions, kOld, row.to, "", loc); }), row.message)
        << row.to;
  }
}

TEST_F(RelinkTest, SessionsOfSeveralAccountFoldersShareOneBackupFolderAndOneCount) {
  Session("acc1\\org1", "local_a", kOld + "\\p", {"ta"}, 200);
  Session("acc2\\org2", "local_b", kOld + "\\q", {"tb"}, 100);
  Transcript(kOld + "\\p", "ta");
  Transcript(kOld + "\\q", "tb");
  std::vector<std::string> progress;
  const TRelinkResult result =
      RunRelink("", [&](const std::string& text) { progress.push_back(text); });
  EXPECT_EQ(result.Relinked, 2);
  // Regression: one backup folder per account folder, each counting "1/1" anew.
  EXPECT_EQ(progress, (std::vector<std::string>{"1/2: local_a", "2/2: local_b"}));
  const std::vector<std::string> runs = FolderNames(loc.BackupsDir());
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(result.BackupDir, loc.BackupsDir() + "\\" + runs[0]);
  for (const char* rel :
       {"claude-code-sessions\\acc1\\org1\\local_a.json",
        "claude-code-sessions\\acc2\\org2\\local_b.json", "projects\\C--Users-demo-alt-p\\ta.jsonl",
        "projects\\C--Users-demo-alt-q\\tb.jsonl"}) {
    EXPECT_TRUE(Exists(result.BackupDir + "\\" + rel)) << rel;
  }
  EXPECT_EQ(ListedKey("local_a"), "D--neu-p");
  EXPECT_EQ(ListedKey("local_b"), "D--neu-q");
}

TEST_F(RelinkTest, ReportsTheMemoryMergedKeptAndLeftAtTheOldKey) {
  Session("acc\\org", "local_a", kOld + "\\p", {"ta"}, 1);
  Transcript(kOld + "\\p", "ta");
  const std::string oldMemory = ProjectFolder(kOld + "\\p") + "\\memory";
  PutFile(oldMemory + "\\MEMORY.md", "alt\n");
  PutFile(oldMemory + "\\nur-alt.md", "a\n");
  PutFile(ProjectFolder(kNew + "\\p") + "\\memory\\MEMORY.md", "neu\n");
  const TRelinkResult result = RunRelink();
  EXPECT_EQ(result.MemoryFiles, 1);
  EXPECT_EQ(result.MemoryKept, 1);
  EXPECT_EQ(result.MemoryLeft, (std::vector<std::string>{oldMemory}));
  EXPECT_EQ(GetFile(ProjectFolder(kNew + "\\p") + "\\memory\\MEMORY.md"), "neu\n");
  EXPECT_EQ(GetFile(ProjectFolder(kNew + "\\p") + "\\memory\\nur-alt.md"), "a\n");
  EXPECT_EQ(GetFile(oldMemory + "\\MEMORY.md"), "alt\n");
}

// A tool output that Claude Code kept on disk is named in the transcript by its path in the
// project folder: moved to the new key with the transcript, the path follows it.
TEST_F(RelinkTest, PathsToToolOutputsFollowThemToTheNewKey) {
  Session("acc\\org", "local_a", kOld + "\\p", {"ta"}, 1);
  const std::string oldOutput = ProjectFolder(kOld + "\\p") + "\\ta\\tool-results\\o.txt";
  const std::string newOutput = ProjectFolder(kNew + "\\p") + "\\ta\\tool-results\\o.txt";
  PutFile(ProjectFolder(kOld + "\\p") + "\\ta.jsonl",
          R"({"type":"user","cwd":")" + Escaped(kOld + "\\p") +
              R"(","toolUseResult":{"persistedOutputPath":")" + Escaped(oldOutput) + "\"}}\n");
  PutFile(oldOutput, "Ausgabe");
  EXPECT_EQ(RunRelink().Relinked, 1);
  EXPECT_EQ(GetFile(ProjectFolder(kNew + "\\p") + "\\ta.jsonl"),
            R"({"type":"user","cwd":")" + Escaped(kNew + "\\p") +
                R"(","toolUseResult":{"persistedOutputPath":")" + Escaped(newOutput) + "\"}}\n");
  EXPECT_EQ(GetFile(newOutput), "Ausgabe");
}

// Read-only files at the old place are backed up into plain copies and then moved like any
// other; no temporary file stays.
TEST_F(RelinkTest, MovesReadOnlyFilesAfterPlainBackupCopies) {
  const wintest::TTreeCleanup cleanup(temp.Str() + "\\a");
  Session("acc\\org", "local_a", kOld + "\\p", {"ta"}, 1);
  Transcript(kOld + "\\p", "ta");
  const std::string old = ProjectFolder(kOld + "\\p");
  PutFile(old + "\\ta\\tool-results\\r.txt", "Ausgabe");
  const std::string meta = loc.SessionsRoot() + "\\acc\\org\\local_a.json";
  for (const std::string& file : {meta, old + "\\ta.jsonl", old + "\\ta\\tool-results\\r.txt"})
    wintest::SetReadOnly(file);

  const TRelinkResult result = RunRelink();
  EXPECT_EQ(result.Relinked, 1);
  EXPECT_EQ(ListedKey("local_a"), "D--neu-p");
  EXPECT_FALSE(Exists(old + "\\ta.jsonl"));
  EXPECT_FALSE(Exists(old + "\\ta"));
  EXPECT_TRUE(Exists(ProjectFolder(kNew + "\\p") + "\\ta\\tool-results\\r.txt"));
  for (const char* rel :
       {"claude-code-sessions\\acc\\org\\local_a.json", "projects\\C--Users-demo-alt-p\\ta.jsonl",
        "projects\\C--Users-demo-alt-p\\ta\\tool-results\\r.txt"}) {
    SCOPED_TRACE(rel);
    EXPECT_TRUE(Exists(result.BackupDir + "\\" + rel));
    EXPECT_FALSE(wintest::IsReadOnly(result.BackupDir + "\\" + rel));
  }
  EXPECT_FALSE(wintest::IsReadOnly(meta));
  for (const auto& [path, bytes] : ReadTree(temp.Str()))
    EXPECT_FALSE(path.ends_with(".mz-tmp")) << path;
}

TEST_F(RelinkTest, ARunThatFailsPartWayIsCompletedByTheNextMemoryIncluded) {
  const std::string interrupted = temp.Str() + "\\a";
  const std::string whole = temp.Str() + "\\b";
  // Project p has one session, moved first; its memory lies under the old key.
  const auto build = [&] {
    Session("acc\\org", "local_p", kOld + "\\p", {"tp"}, 200);
    Session("acc\\org", "local_q", kOld + "\\q", {"tq"}, 100);
    Transcript(kOld + "\\p", "tp");
    Transcript(kOld + "\\q", "tq");
    PutFile(ProjectFolder(kOld + "\\p") + "\\memory\\MEMORY.md", "p\n");
  };
  Use(whole);
  build();
  RunRelink();
  Use(interrupted);
  build();
  const std::string message = MessageOf([&] {
    RunRelink("", [](const std::string& text) {
      if (text.starts_with("2/2")) throw TError("Abgebrochen.");
    });
  });
  EXPECT_EQ(message,
            "Abgebrochen.\r\nDas Umhängen ist nicht abgeschlossen. Dasselbe "
            "Umhängen noch einmal schließt es ab.");
  EXPECT_EQ(ListedKey("local_p"), "D--neu-p") << "the first session was moved";
  RunRelink();

  // Regression: the second run planned only local_q, so p's memory stayed at the old key.
  EXPECT_TRUE(Exists(ProjectFolder(kNew + "\\p") + "\\memory\\MEMORY.md"));
  const auto withoutBackups = [](const std::string& root) {
    TTree tree = ReadTree(root);
    std::erase_if(tree, [](const auto& item) { return item.first.starts_with("cfg\\backups\\"); });
    return tree;
  };
  EXPECT_EQ(withoutBackups(interrupted), withoutBackups(whole));
}

TEST_F(RelinkTest, TranscriptThatAStayingSessionReadsIsCopiedNotMoved) {
  struct Row {
    const char* name;
    const char* account;  // the relink's --account
    const char* stayingAccount;
    std::string stayingCwd;
    bool ownFolder;  // the staying session works in the transcript's project folder
  };
  const Row rows[] = {
      // Regression: relink --account took the transcript from the other account's session.
      {"other account", "acc1/org1", "acc2\\org2", kOld + "\\p", true},
      {"beside the old folder", "", "acc1\\org1", "C:\\Users\\demo\\anders", false},
  };
  int n = 0;
  for (const Row& row : rows) {
    Use(temp.Str() + "\\row" + std::to_string(++n));
    Session("acc1\\org1", "local_mover", kOld + "\\p", {"t"}, 200);
    Session(row.stayingAccount, "local_stayer", row.stayingCwd, {"t"}, 100);
    Transcript(kOld + "\\p", "t");
    const std::string old = ProjectFolder(kOld + "\\p") + "\\t.jsonl";
    const std::string before = GetFile(old);
    RunRelink(row.account);
    ASSERT_TRUE(Exists(old)) << row.name;
    EXPECT_EQ(GetFile(old), before) << row.name;
    EXPECT_TRUE(Exists(ProjectFolder(kNew + "\\p") + "\\t.jsonl")) << row.name;
    EXPECT_EQ(ListedKey("local_mover"), "D--neu-p") << row.name;
    if (row.ownFolder) {
      EXPECT_EQ(ListedKey("local_stayer"), "C--Users-demo-alt-p") << row.name;
    }
  }
}

// One package holds a session id once; written twice into one account folder, the other
// account's session would never move.
TEST_F(RelinkTest, SameSessionInTwoAccountFoldersMovesOneAccountFolderAtATime) {
  Session("acc1\\org1", "local_a", kOld + "\\p", {"ta"}, 200);
  Session("acc2\\org2", "local_a", kOld + "\\p", {"ta"}, 100);
  Transcript(kOld + "\\p", "ta");
  EXPECT_EQ(MessageOf([&] { RunRelink(); }),
            "Die Sitzung local_a liegt in mehreren Konto-Ordnern; sie lässt sich nur je "
            "Konto-Ordner umhängen (--account).");
  EXPECT_FALSE(Exists(loc.BackupsDir())) << "nothing written";
  RunRelink("acc1/org1");
  RunRelink("acc2/org2");
  for (const char* account : {"acc1\\org1", "acc2\\org2"}) {
    const std::string meta = GetFile(loc.SessionsRoot() + "\\" + account + "\\local_a.json");
    EXPECT_NE(meta.find(R"("cwd":"D:\\neu\\p")"), std::string::npos) << account;
  }
  EXPECT_FALSE(Exists(ProjectFolder(kOld + "\\p") + "\\ta.jsonl"));
  EXPECT_TRUE(Exists(ProjectFolder(kNew + "\\p") + "\\ta.jsonl"));
}

TEST_F(RelinkTest, RemovesThePackagesThatRunsNoLongerAliveLeftBehind) {
  const std::string tmp = temp.Str() + "\\tmp";
  wintest::TEnvGuard env;
  wintest::UseTemporaryFolder(env, tmp);
  const std::string run = tmp + "\\mappenzug-umhaengen-mappenzug-20250101-000000-";
  PutFile(run + "7.zip", "killed after the export");
  PutFile(run + "8.zip.mz-tmp", "killed during the export");
  PutFile(run + "8.lock", "");
  PutFile(run + "9.zip", "a run still going");
  PutFile(tmp + "\\anderes.zip", "not ours");
  // A live run holds its lock open, unshared.
  HANDLE lock = ::CreateFileW(wintest::Long(run + "9.lock").c_str(), GENERIC_WRITE, 0, nullptr,
                              CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  Session("acc\\org", "local_a", kOld + "\\p", {"ta"}, 1);
  Transcript(kOld + "\\p", "ta");
  RunRelink();
  ::CloseHandle(lock);
  // Regression: every killed run left its package for good.
  EXPECT_EQ(FileNames(tmp),
            (std::vector<std::string>{"anderes.zip",
                                      "mappenzug-umhaengen-mappenzug-20250101-000000-9.lock",
                                      "mappenzug-umhaengen-mappenzug-20250101-000000-9.zip"}));
}

using TReports = std::vector<std::pair<std::uint64_t, std::uint64_t>>;  // done, total

// A stop asked at the first report, while the temporary package is written, raises
// TJobStopped and leaves every file as it was, the temporary package removed.
TEST_F(RelinkTest, StopDuringTheTemporaryExportChangesNothing) {
  const std::string tmp = temp.Str() + "\\tmp";
  wintest::TEnvGuard env;
  wintest::UseTemporaryFolder(env, tmp);
  Session("acc\\org", "local_p", kOld + "\\p", {"tp"}, 200);
  Session("acc\\org", "local_q", kOld + "\\q", {"tq"}, 100);
  Transcript(kOld + "\\p", "tp");
  Transcript(kOld + "\\q", "tq");
  PutFile(ProjectFolder(kOld + "\\p") + "\\memory\\MEMORY.md", "p\n");
  const TTree before = ReadTree(temp.Str() + "\\a");
  std::atomic<bool> stop = false;
  TReports reports;
  std::vector<std::string> texts;
  TJobProgress progress([&](const std::string& text) { texts.push_back(text); });
  progress.Bytes = [&](std::uint64_t done, std::uint64_t total) {
    reports.emplace_back(done, total);
    stop = true;
  };
  progress.Stop = &stop;
  const TSessionList sessions = ScanSessions(loc);
  EXPECT_THROW_MSG(Relink(PlanRelink(sessions, kOld, kNew, "", loc), loc, progress), TJobStopped,
                   kRelinkStoppedText);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].second, 1000u);
  EXPECT_LE(reports[0].first, 500u) << "the export fills the first half of the bar";
  EXPECT_EQ(texts, std::vector<std::string>()) << "no session was written";
  EXPECT_EQ(ReadTree(temp.Str() + "\\a"), before);
  EXPECT_EQ(FileNames(tmp), std::vector<std::string>()) << "the temporary package is gone";
}

// Asked to stop during the first session, the run moves it and leaves the second where it
// was; the same relink again completes it, to the tree a run without a stop leaves. The bar
// goes over both halves once, export and import, to 1000.
TEST_F(RelinkTest, StopAfterTheFirstSessionAndTheSameRelinkCompletesIt) {
  const std::string stopped = temp.Str() + "\\a";
  const std::string whole = temp.Str() + "\\b";
  const auto build = [&] {
    Session("acc\\org", "local_p", kOld + "\\p", {"tp"}, 200);
    Session("acc\\org", "local_q", kOld + "\\q", {"tq"}, 100);
    Transcript(kOld + "\\p", "tp");
    Transcript(kOld + "\\q", "tq");
    PutFile(ProjectFolder(kOld + "\\p") + "\\memory\\MEMORY.md", "p\n");
    PutFile(ProjectFolder(kOld + "\\q") + "\\tq\\tool-results\\r.txt", std::string(300000, 'x'));
  };
  const auto relink = [&](const TJobProgress& progress) {
    const TSessionList sessions = ScanSessions(loc);
    return Relink(PlanRelink(sessions, kOld, kNew, "", loc), loc, progress);
  };
  Use(whole);
  build();
  TReports reports;
  TJobProgress counting;
  counting.Bytes = [&](std::uint64_t done, std::uint64_t total) {
    reports.emplace_back(done, total);
  };
  EXPECT_EQ(relink(counting).Relinked, 2);
  ASSERT_GT(reports.size(), 2u);
  std::uint64_t last = 0;
  bool firstHalf = false;
  for (const auto& [done, total] : reports) {
    EXPECT_EQ(total, 1000u);
    EXPECT_GE(done, last);
    firstHalf = firstHalf || done < 500;
    last = done;
  }
  EXPECT_TRUE(firstHalf);
  EXPECT_EQ(last, 1000u);

  Use(stopped);
  build();
  std::atomic<bool> stop = false;
  TJobProgress stopping([&](const std::string& text) {
    if (text.starts_with("1/2")) stop = true;
  });
  stopping.Stop = &stop;
  const TRelinkResult result = relink(stopping);
  EXPECT_TRUE(result.Stopped);
  EXPECT_EQ(result.Chosen, 2);
  EXPECT_EQ(result.Relinked, 1);
  EXPECT_EQ(ListedKey("local_p"), "D--neu-p");
  EXPECT_EQ(ListedKey("local_q"), "C--Users-demo-alt-q") << "the second session stays";
  EXPECT_TRUE(Exists(ProjectFolder(kOld + "\\q") + "\\tq.jsonl"));
  EXPECT_FALSE(Exists(ProjectFolder(kNew + "\\q")));

  const TRelinkResult again = relink({});
  EXPECT_FALSE(again.Stopped);
  EXPECT_EQ(again.Relinked, 1);
  const auto withoutBackups = [](const std::string& root) {
    TTree tree = ReadTree(root);
    std::erase_if(tree, [](const auto& item) { return item.first.starts_with("cfg\\backups\\"); });
    return tree;
  };
  EXPECT_EQ(withoutBackups(stopped), withoutBackups(whole));
}

// An earlier import wrote the folder as macOS spells it, decomposed; --from typed here is
// composed. The two spellings name one folder for relink, as they look alike on screen.
TEST_F(RelinkTest, ComposedFromFindsTheDecomposedSession) {
  const std::string decomposed = "C:\\Users\\demo\\Bu\xCC\x88ro";
  const std::string composed = "C:\\Users\\demo\\Büro";
  Session("acc\\org", "local_a", decomposed + "\\x", {"tA"}, 1);
  Transcript(decomposed + "\\x", "tA");
  const TSessionList sessions = ScanSessions(loc);
  const TRelinkPlan plan = PlanRelink(sessions, composed, kNew, "", loc);
  ASSERT_EQ(plan.Sessions.size(), 1u);
  EXPECT_EQ(plan.Sessions[0].NewCwd, kNew + "\\x");
  EXPECT_EQ(
      MessageOf([&] { PlanRelink(sessions, decomposed, composed, "", loc); }),
      "Alter und neuer Ordner sind derselbe Ordner: " + decomposed + " und " + composed + ".");
  EXPECT_EQ(Relink(plan, loc, nullptr).Relinked, 1);
  EXPECT_EQ(ListedKey("local_a"), ProjectKeyFor(kNew + "\\x"));
}

// A repository renamed: its worktree's sessions are relinked, and the repository's memory,
// under the key of its root, goes to the new root's key. Claude's worktrees lie inside the
// repository, and a relative ".git" file still leads to it after the rename. A folder moved
// inside a repository keeps the root, and so the memory stays where it is, untouched.
TEST_F(RelinkTest, RepositoryMemoryFollowsTheRenamedRoot) {
  const std::string code = temp.Str() + "\\Code";
  const std::string from = code + "\\app-alt";
  const std::string to = code + "\\app";
  const std::string sturm = "\\.claude\\worktrees\\sturm";
  wintest::MakeFolder(to + "\\.git\\worktrees\\sturm");
  PutFile(to + "\\.git\\worktrees\\sturm\\commondir", "../..\n");
  PutFile(to + sturm + "\\.git", "gitdir: ../../../.git/worktrees/sturm\n");
  Session("acc\\org", "local_w", from + sturm, {"tw"}, 2);
  Transcript(from + sturm, "tw");
  const std::string oldMemory = ProjectFolder(from) + "\\memory";
  PutFile(oldMemory + "\\MEMORY.md", "app\n");
  // Moved inside another repository.
  const std::string other = code + "\\anderes";
  wintest::MakeFolder(other + "\\.git");
  wintest::MakeFolder(other + "\\neu");
  Session("acc\\org", "local_i", other + "\\alt", {"ti"}, 1);
  Transcript(other + "\\alt", "ti");
  PutFile(ProjectFolder(other) + "\\memory\\MEMORY.md", "anderes\n");

  TRelinkResult result = Relink(PlanRelink(ScanSessions(loc), from, to, "", loc), loc, nullptr);
  EXPECT_EQ(result.Relinked, 1);
  EXPECT_EQ(result.MemoryFiles, 1);
  EXPECT_EQ(result.MemoryLeft, (std::vector<std::string>{oldMemory}));
  EXPECT_EQ(GetFile(ProjectFolder(to) + "\\memory\\MEMORY.md"), "app\n");
  EXPECT_EQ(ListedKey("local_w"), ProjectKeyFor(to + sturm));

  const TTree before = ReadTree(ProjectFolder(other));
  result = Relink(PlanRelink(ScanSessions(loc), other + "\\alt", other + "\\neu", "", loc), loc,
                  nullptr);
  EXPECT_EQ(result.Relinked, 1);
  EXPECT_EQ(result.MemoryFiles + result.MemoryKept, 0);
  EXPECT_TRUE(result.MemoryLeft.empty());
  EXPECT_EQ(ReadTree(ProjectFolder(other)), before);
}

}  // namespace
