// Taking runs back on real folder trees under Wine: an import that overwrote a session, an
// import of new sessions, a relink, each restored to the tree before it byte for byte; a file
// changed since the run kept; a restore restored; a backup folder from before records.
#include <gtest/gtest.h>

#include <algorithm>

#include "base/error.h"
#include "paths/path_mapper.h"
#include "paths/project_key.h"
#include "storage/export/export.h"
#include "storage/files/fs.h"
#include "storage/files/run_record.h"
#include "storage/import/import.h"
#include "storage/local/catalogue.h"
#include "storage/local/locations.h"
#include "storage/local/project_folder.h"
#include "storage/package/package_reader.h"
#include "storage/relink/relink.h"
#include "storage/restore/restore.h"
#include "tests/storage/import_tree.h"
#include "tests/support/test_helpers.h"

namespace {

using importtest::Escaped;
using importtest::TTree;
using testsupport::MessageOf;
using wintest::Exists;
using wintest::GetFile;
using wintest::PutFile;

// Exists only as text in metadata, transcripts and history; the tests create nothing there. Its
// project key names the folder below projects.
const std::string kCwd = "C:\\Users\\demo\\projekt";
const std::string kMoved = "D:\\projekt";

// The line ends in its own newline, so tests can join lines and compare the whole history file
// byte for byte. Only the project path is escaped: display and session must need no JSON escaping.
std::string HistoryLine(const std::string& display, long long time, const std::string& session) {
  return R"({"display":")" + display + R"(","pastedContents":{},"timestamp":)" +
         std::to_string(time) + R"(,"project":")" + Escaped(kCwd) + R"(","sessionId":")" + session +
         "\"}\n";
}

// Two separate trees under one temporary folder. Export fills the source tree and writes the
// package, Import brings that into the target tree, and the tests compare State before the run
// with State after the restore. Relinks and hand-made backups use the target alone.
class RestoreTest : public ::testing::Test {
protected:
  void SetUp() override {
    source = Tree(temp.Str() + "\\quelle");
    target = Tree(temp.Str() + "\\ziel");
    package = temp.Str() + "\\paket.zip";
  }

  // Only builds paths and creates nothing, so a test starts with an empty target until it writes
  // into it.
  static TLocations Tree(const std::string& root) {
    TLocations loc;
    loc.AppDir = root + "\\app";
    loc.ConfigDir = root + "\\cfg";
    loc.Home = root + "\\home";
    return loc;
  }
  // Import passes this same folder as its account, which is why an import meets the local_a.json
  // that Session wrote.
  static std::string Account(const TLocations& loc) { return loc.SessionsRoot() + "\\acc\\org"; }
  static std::string ProjectFolder(const TLocations& loc) {
    return loc.ProjectsDir() + "\\" + ProjectKeyFor(kCwd);
  }

  // One session with a transcript, a companion file, memory, a snapshot and history; title
  // and content tell the versions apart.
  static void Session(const TLocations& loc, const std::string& version) {
    // The cliSessionId ta ties the four files together: it names the transcript, its companion
    // folder and its folder in the file history. Changing it here alone would detach the others.
    // Memory and prompt history are put by the callers that need them.
    PutFile(Account(loc) + "\\local_a.json", R"({"sessionId":"local_a","title":")" + version +
                                                 R"(","cwd":")" + Escaped(kCwd) +
                                                 R"(","lastActivityAt":100,"cliSessionId":"ta"})");
    PutFile(ProjectFolder(loc) + "\\ta.jsonl",
            R"({"type":"user","cwd":")" + Escaped(kCwd) + R"(","text":")" + version + "\"}\n");
    PutFile(ProjectFolder(loc) + "\\ta\\tool-results\\r.txt", "Ausgabe " + version);
    PutFile(loc.FileHistoryDir() + "\\ta\\f@v1", "Stand " + version);
  }

  // Must run before Import, which opens the package written here.
  void Export() {
    Session(source, "neu");
    PutFile(ProjectFolder(source) + "\\memory\\MEMORY.md", "Erinnerung");
    PutFile(source.PromptHistoryFile(), HistoryLine("aus der Quelle", 5000, "ta"));
    const TSessionList sessions = ScanSessions(source);
    // Holds bare pointers into the scanned list, so that list has to outlive the export call.
    std::vector<const TLocalSession*> chosen;
    for (const auto& s : sessions) chosen.push_back(s.get());
    ExportSessions(chosen, {.Memory = true, .History = true}, source, package, nullptr);
  }

  TImportResult Import(bool overwrite) {
    const auto pkg = TImportPackage::Open(package);
    // No folder mappings are given, so the session keeps kCwd and its files land under the same
    // project key in the target.
    const TPathMapper mapper({}, {.SourceWindows = true});
    const TAccountDir account{"acc", "org", Account(target), 0};
    return ImportSessions(*pkg, {"local_a"}, mapper, account,
                          {.Overwrite = overwrite, .Memory = true, .History = true}, target,
                          nullptr);
  }

  // Every file of the target's folders but the backups.
  TTree State() const {
    TTree tree = importtest::ReadTree(temp.Str() + "\\ziel");
    // Runs and restores add folders below backups, so with them included no restored tree could
    // equal the earlier one.
    std::erase_if(tree, [](const auto& item) { return item.first.starts_with("cfg\\backups\\"); });
    return tree;
  }

  // The target before an overwriting import: an older version of the session, a release
  // marker beside its transcript, a file of its companion folder the package does not hold,
  // the user's own history and another session.
  void OlderTarget() {
    // Version alt against the package's neu makes all four files of the session differ, so an
    // overwriting import has to replace each.
    Session(target, "alt");
    PutFile(ProjectFolder(target) + "\\ta.desktop-released.json", "{}");
    PutFile(ProjectFolder(target) + "\\ta\\tool-results\\eigen.txt", "eigen");
    // Session tx is not in the package, so this line belongs to the user and has to survive both
    // import and restore.
    PutFile(target.PromptHistoryFile(), HistoryLine("eigene Frage", 1000, "tx"));
    PutFile(Account(target) + "\\local_b.json", R"({"sessionId":"local_b"})");
  }

  // Gives a folder name, not a path. A real restore makes a backup folder too, so the name of a
  // run has to be fetched before that run is restored.
  std::string Newest() const { return NewestBackupName(target); }

  testsupport::TempDir temp;
  TLocations source;
  TLocations target;
  std::string package;
};

TEST_F(RestoreTest, AnOverwritingImportRestoredLeavesTheTreeAsBefore) {
  Export();
  OlderTarget();
  const TTree before = State();
  const TImportResult imported = Import(true);
  ASSERT_EQ(imported.Imported, 1);
  // Without this check the final comparison would also pass for an import that had changed
  // nothing.
  ASSERT_NE(State(), before);

  const auto record = ReadRunRecord(imported.BackupDir);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->Header.Kind, "import");
  EXPECT_EQ(record->Header.Source, package);
  EXPECT_EQ(record->Header.Sessions, std::vector<std::string>{"local_a"});

  const TRestoreResult restored = RestoreBackup(target, Newest(), false);
  EXPECT_TRUE(restored.Kept.empty());
  // The restore backs up what it changes in a folder of its own, which is what lets it be taken
  // back in turn.
  EXPECT_FALSE(restored.BackupDir.empty());
  EXPECT_EQ(State(), before);
}

TEST_F(RestoreTest, AnImportOfNewSessionsRestoredRemovesWhatItCreatedFoldersToo) {
  Export();
  PutFile(target.PromptHistoryFile(), HistoryLine("eigene Frage", 1000, "tx"));
  // The account folder stands before the run, so it is not among those the run creates.
  wintest::MakeFolder(Account(target));
  const TTree before = State();
  const TImportResult imported = Import(false);
  ASSERT_EQ(imported.Imported, 1);
  // Only the history was replaced; the record's folder is there all the same.
  const std::string name = Newest();
  const TRunRecord record = *ReadRunRecord(target.BackupsDir() + "\\" + name);
  EXPECT_EQ(CountChanges(record).Replaced, 1);
  // The five files are the metadata, transcript, tool output, snapshot and memory file. The bound
  // is a minimum, so further recorded entries do not break the test.
  EXPECT_GE(CountChanges(record).Created, 5);

  const TRestoreResult dry = RestoreBackup(target, name, true);
  // On a dry run the result lists what would be done: an entry to remove for each one created, the
  // history to put back, and no backup folder.
  EXPECT_EQ(dry.Removed.size(), static_cast<std::size_t>(CountChanges(record).Created));
  EXPECT_EQ(dry.Restored, std::vector<std::string>{target.PromptHistoryFile()});
  EXPECT_EQ(dry.BackupDir, "");
  EXPECT_NE(State(), before);  // a dry run writes nothing

  RestoreBackup(target, name, false);
  EXPECT_EQ(State(), before);
  // Neither folder existed before the import, so both must be gone and not merely emptied.
  EXPECT_FALSE(Exists(ProjectFolder(target)));
  EXPECT_FALSE(Exists(target.FileHistoryDir()));
}

TEST_F(RestoreTest, AFileChangedSinceTheRunIsKeptAndItsLinesAloneLeaveTheHistory) {
  Export();
  OlderTarget();
  const TTree before = State();
  Import(true);
  const std::string transcript = ProjectFolder(target) + "\\ta.jsonl";
  // Appending a line stands for a session continued after the import: the file no longer matches
  // what the run wrote, and putting back the old copy would lose that line.
  PutFile(transcript, GetFile(transcript) + "{\"type\":\"user\",\"text\":\"weiter\"}\n");
  const std::string changed = GetFile(transcript);
  const std::string later = HistoryLine("spätere Frage", 9000, "tx");
  // The history has changed since the run as well, but it is treated line by line and not kept
  // whole.
  PutFile(target.PromptHistoryFile(), GetFile(target.PromptHistoryFile()) + later);

  const TRestoreResult restored = RestoreBackup(target, Newest(), false);
  // Exactly one entry: the changed history does not count as kept, because the run's line could be
  // taken out of it.
  ASSERT_EQ(restored.Kept.size(), 1u);
  EXPECT_EQ(restored.Kept[0].Path, transcript);
  EXPECT_EQ(restored.Kept[0].Reason, kChangedSinceText);
  EXPECT_EQ(GetFile(transcript), changed);
  // The run's line is out, the user's later one stays.
  EXPECT_EQ(GetFile(target.PromptHistoryFile()), HistoryLine("eigene Frage", 1000, "tx") + later);
  // Starts from the tree before the import and swaps in just the two files that may differ;
  // everything else must be back byte for byte. Keys are paths relative to the target's root.
  TTree expected = before;
  expected["cfg\\projects\\" + ProjectKeyFor(kCwd) + "\\ta.jsonl"] = changed;
  expected["cfg\\history.jsonl"] = GetFile(target.PromptHistoryFile());
  EXPECT_EQ(State(), expected);
}

TEST_F(RestoreTest, ARestoreRestoredGivesTheStateAfterTheRun) {
  Export();
  OlderTarget();
  Import(true);
  const TTree after = State();
  // Saved now, because after the restore Newest names the restore's folder.
  const std::string run = Newest();
  RestoreBackup(target, run, false);
  const std::string restore = Newest();
  // If both names were equal, the second call would restore the import again instead of undoing
  // the restore.
  ASSERT_NE(restore, run);
  EXPECT_EQ(ReadRunRecord(target.BackupsDir() + "\\" + restore)->Header.Kind, "restore");
  RestoreBackup(target, restore, false);
  EXPECT_EQ(State(), after);
}

TEST_F(RestoreTest, ARelinkRestoredLeavesTheTreeAsBefore) {
  Session(target, "alt");
  // Memory lies under the project key, so the relink has to deal with it besides the session's own
  // files, and the restore has to bring it back.
  PutFile(ProjectFolder(target) + "\\memory\\MEMORY.md", "Erinnerung");
  const TTree before = State();
  const TSessionList sessions = ScanSessions(target);
  const TRelinkResult moved =
      Relink(PlanRelink(sessions, kCwd, kMoved, "", target), target, nullptr);
  ASSERT_EQ(moved.Relinked, 1);
  ASSERT_NE(State(), before);
  const auto record = ReadRunRecord(moved.BackupDir);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->Header.Kind, "relink");
  // For a relink the source is both folders joined by an arrow, here C:\Users\demo\projekt →
  // D:\projekt.
  EXPECT_EQ(record->Header.Source, kCwd + " → " + kMoved);

  const TRestoreResult restored = RestoreBackup(target, Newest(), false);
  EXPECT_TRUE(restored.Kept.empty());
  EXPECT_EQ(State(), before);
  // The relink created the folder of the new key, so the restore has to remove it.
  EXPECT_FALSE(Exists(target.ProjectsDir() + "\\" + ProjectKeyFor(kMoved)));
}

TEST_F(RestoreTest, AnOlderBackupFolderPutsBackTheCopiesItHolds) {
  Session(target, "neu");
  // Built by hand with copies but no run record. The paths inside tell where each copy belongs:
  // projects goes below the configuration folder, claude-code-sessions to the sessions root.
  const std::string old = target.BackupsDir() + "\\mappenzug-20260101-120000";
  const std::string key = ProjectKeyFor(kCwd);
  PutFile(old + "\\projects\\" + key + "\\ta.jsonl", "alt");
  PutFile(old + "\\claude-code-sessions\\acc\\org\\local_a.json", "{\"alt\":1}");
  ASSERT_EQ(ListBackups(target).front().Note, kOldBackupNote);

  const TRestoreResult restored = RestoreBackup(target, "mappenzug-20260101-120000", false);
  // With no record, the restore knows only the copies the folder holds: two files go back, and it
  // cannot tell what the run had created.
  EXPECT_FALSE(restored.HasRecord);
  EXPECT_EQ(restored.Restored.size(), 2u);
  EXPECT_EQ(GetFile(ProjectFolder(target) + "\\ta.jsonl"), "alt");
  EXPECT_EQ(GetFile(Account(target) + "\\local_a.json"), "{\"alt\":1}");
  // What the run created then stays.
  EXPECT_EQ(GetFile(ProjectFolder(target) + "\\ta\\tool-results\\r.txt"), "Ausgabe neu");
}

TEST_F(RestoreTest, TheListingIsNewestFirstAndDeletesOnlyFoldersOfOurs) {
  // Written out of order, so the listing has to sort by itself. As text, 2 would come before 10 in
  // a newest-first list; by value the 10 leads, and the bare name follows the numbered ones of the
  // same second.
  for (const char* name : {"mappenzug-20260101-120000", "mappenzug-20260101-120000-2",
                           "mappenzug-20260101-120000-10", "mappenzug-20250101-120000"})
    PutFile(target.BackupsDir() + "\\" + name + "\\x", "x");
  wintest::MakeFolder(target.BackupsDir() + "\\eigener-ordner");
  std::vector<std::string> names;
  for (const TBackupInfo& b : ListBackups(target)) names.push_back(b.Name);
  EXPECT_EQ(names,
            (std::vector<std::string>{"mappenzug-20260101-120000-10", "mappenzug-20260101-120000-2",
                                      "mappenzug-20260101-120000", "mappenzug-20250101-120000"}));
  // Four refusals with one message: a folder with a foreign name, the parent folder, a well-formed
  // name for which no folder exists, and an empty name.
  for (const char* name : {"eigener-ordner", "..", "mappenzug-20260101-120001", ""}) {
    EXPECT_EQ(MessageOf([&] { DeleteBackup(target, name); }),
              "Es gibt keinen Sicherungsordner " + std::string(name) + " von Mappenzug.");
  }
  EXPECT_TRUE(Exists(target.BackupsDir() + "\\eigener-ordner"));
  DeleteBackup(target, "mappenzug-20250101-120000");
  EXPECT_FALSE(Exists(target.BackupsDir() + "\\mappenzug-20250101-120000"));
  // Four folders of ours less the deleted one; eigener-ordner still exists but is not listed.
  EXPECT_EQ(ListBackups(target).size(), 3u);
}

}  // namespace
