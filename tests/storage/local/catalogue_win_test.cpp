// The catalogue on real folder trees: account folders, which metadata files count, how
// transcripts are found and sized, and the order of the result.
#include <gtest/gtest.h>

#include "base/error.h"
#include "paths/project_key.h"
#include "storage/files/fs.h"
#include "storage/local/catalogue.h"
#include "storage/local/locations.h"
#include "tests/storage/import_tree.h"
#include "tests/storage/win_util.h"
#include "tests/support/test_helpers.h"

namespace {

using wintest::PutFile;

// Claude's two trees below a temporary folder.
class Fixture {
public:
  // Sets only the two paths; the folders themselves appear when a test first puts a file there.
  // Until then the sessions root and the projects folder are missing, which AccountDirs and
  // MissingFolders rely on.
  Fixture() {
    loc.AppDir = temp.Str() + "\\app";
    loc.ConfigDir = temp.Str() + "\\cfg";
  }
  // Builds the path and creates nothing. It leads into the tree below AppDir; BothEditionsTrees
  // has to spell out its Store path itself.
  std::string OrgDir(const std::string& account, const std::string& org) const {
    return loc.SessionsRoot() + "\\" + account + "\\" + org;
  }
  // Writes the bytes as given, so a test can pass broken JSON, a byte-order mark or nothing at
  // all. The file name may carry a sub-folder, as in "unter\\local_2.json".
  void Meta(const std::string& account, const std::string& org, const std::string& file,
            const std::string& json) const {
    PutFile(OrgDir(account, org) + "\\" + file, json);
  }
  // The key is used as the project folder's name unchanged, and ".jsonl" is appended to the id, so
  // an id with a dot such as "a.b" becomes "a.b.jsonl".
  std::string Transcript(const std::string& key, const std::string& id,
                         const std::string& bytes) const {
    const std::string path = loc.ProjectsDir() + "\\" + key + "\\" + id + ".jsonl";
    PutFile(path, bytes);
    return path;
  }
  // The pointer is borrowed from the list, so the list must outlive it. Null means that no session
  // has the id; tests must check that before they read through it.
  const TLocalSession* Find(const TSessionList& sessions, const std::string& id) const {
    for (const auto& s : sessions)
      if (s->SessionId == id) return s.get();
    return nullptr;
  }

  // Must stay declared before the code that needs it: the constructor body reads temp to build
  // both paths in loc.
  testsupport::TempDir temp;
  TLocations loc;
};

// Gives the project folders in the order ListFolder reports them, without sorting. Tests that
// depend on "first listed" take their expectation from here, so they don't assume an alphabetical
// order of the file system.
std::vector<std::string> FirstListed(const std::string& folder) {
  std::vector<std::string> names;
  ListFolder(folder, nullptr, &names);
  return names;
}

// Everything that is not a JSON object, a missing file included, must come back as an empty
// optional and not as an exception: a throw would end the loop at that row.
TEST(Catalogue, LoadJsonObjectGivesObjectsOnly) {
  testsupport::TempDir temp;
  const std::string base = temp.Str();
  struct Row {
    const char* name;
    const char* bytes;  // null: no file
    bool object;
  };
  const Row rows[] = {
      {"object", R"({"a":[1,2]})", true},
      {"empty file", "", false},
      {"array", "[1]", false},
      {"invalid", "{\"a\":", false},
      {"number", "12", false},
      {"missing file", nullptr, false},
  };
  for (const auto& row : rows) {
    const std::string path = base + "\\" + row.name + ".json";
    // A null pointer leaves the file out, while "" creates a file of zero bytes. The two are
    // separate cases.
    if (row.bytes) PutFile(path, row.bytes);
    const auto loaded = LoadJsonObject(path);
    EXPECT_EQ(loaded.has_value(), row.object) << row.name;
    if (loaded) {
      EXPECT_EQ(loaded->Find("a")->Items().size(), 2u);
    }
  }
}

// A machine that ran the classic edition and now runs the Store edition: the accounts and
// sessions of both trees, each account marked with its edition, the same login in both apart.
TEST(Catalogue, BothEditionsTrees) {
  Fixture f;
  f.loc.StoreAppDir = f.temp.Str() + "\\store";
  // Edition and Store folder are set by hand here, so the test depends neither on environment
  // variables nor on an installed app.
  f.loc.InstalledEdition = TEdition::Store;
  // Account and org have the same names in both trees, so only the edition can keep the two
  // entries apart.
  f.Meta("acc", "org", "local_alt.json", R"({"sessionId":"local_alt"})");
  const std::string storeOrg = f.loc.StoreAppDir + "\\claude-code-sessions\\acc\\org";
  PutFile(storeOrg + "\\local_neu1.json", R"({"sessionId":"local_neu1"})");
  PutFile(storeOrg + "\\local_neu2.json", R"({"sessionId":"local_neu2"})");

  const auto dirs = f.loc.AccountDirs();
  ASSERT_EQ(dirs.size(), 2u);
  // The edition goes before the id when both trees are listed. With a single tree, the AccountDirs
  // test expects the bare form "acc2/orgC".
  EXPECT_EQ(dirs[0].Id(), "store:acc/org");
  EXPECT_EQ(dirs[0].Dir, storeOrg);
  // The caption follows the count: "2 Sitzungen" here, but the singular "1 Sitzung" for the
  // classic folder below.
  EXPECT_EQ(dirs[0].Caption(), "Konto acc… / Org org… (2 Sitzungen, Store-App)");
  EXPECT_EQ(dirs[1].Id(), "classic:acc/org");
  EXPECT_EQ(dirs[1].Caption(), "Konto acc… / Org org… (1 Sitzung, klassische App)");

  const TSessionList sessions = ScanSessions(f.loc);
  ASSERT_EQ(sessions.size(), 3u);
  const TLocalSession* old = f.Find(sessions, "local_alt");
  const TLocalSession* fresh = f.Find(sessions, "local_neu1");
  // Stops the test before the null pointer of a session that was not found could be read through.
  ASSERT_TRUE(old && fresh && f.Find(sessions, "local_neu2"));
  EXPECT_EQ(old->Account.Edition, TEdition::Classic);
  EXPECT_EQ(old->MetaFile, f.OrgDir("acc", "org") + "\\local_alt.json");
  EXPECT_EQ(fresh->Account.Edition, TEdition::Store);
  EXPECT_EQ(fresh->MetaFile, storeOrg + "\\local_neu1.json");

  // The Store tree without sessions root lists the classic one alone.
  f.loc.StoreAppDir = f.temp.Str() + "\\gibt-es-nicht";
  // The same loc is asked again after the change, so both calls must look at the disk anew and not
  // keep an earlier result. A missing Store folder simply adds nothing.
  ASSERT_EQ(f.loc.AccountDirs().size(), 1u);
  EXPECT_EQ(ScanSessions(f.loc).size(), 1u);
}

TEST(Catalogue, AccountDirs) {
  Fixture f;
  EXPECT_TRUE(f.loc.AccountDirs().empty()) << "no sessions root";

  // In acc1/orgA two of the five files count: the name must start with "local_" and end in
  // ".json", in either letter case, and the file must lie directly in the org folder.
  f.Meta("acc1", "orgA", "local_1.json", "{}");
  f.Meta("acc1", "orgA", "LOCAL_X.JSON", "{}");
  f.Meta("acc1", "orgA", "local_x.json.bak", "{}");
  f.Meta("acc1", "orgA", "deleted_x.json", "{}");
  f.Meta("acc1", "orgA", "unter\\local_2.json", "{}");
  f.Meta("acc1", "orgB", "local_1.json", "{}");
  f.Meta("acc2", "orgC", "local_1.json", "{}");
  f.Meta("acc2", "orgC", "local_2.json", "{}");
  f.Meta("acc2", "orgC", "local_3.json", "{}");
  // An org folder without any metadata file is still listed, with a count of 0.
  wintest::MakeFolder(f.OrgDir("acc2", "leer"));
  // Metadata files directly in the root or in an account folder belong to no org, so they create
  // no entry and raise no count.
  PutFile(f.loc.SessionsRoot() + "\\local_root.json", "{}");
  PutFile(f.loc.SessionsRoot() + "\\acc1\\local_acc.json", "{}");

  const auto dirs = f.loc.AccountDirs();
  // The fullest folder comes first: the counts are 3, 2, 1 and 0, so acc2/orgC stands before both
  // folders of acc1.
  ASSERT_EQ(dirs.size(), 4u);
  EXPECT_EQ(dirs[0].Id(), "acc2/orgC");
  EXPECT_EQ(dirs[0].SessionCount, 3);
  EXPECT_EQ(dirs[0].Dir, f.OrgDir("acc2", "orgC"));
  EXPECT_EQ(dirs[0].AccountId, "acc2");
  EXPECT_EQ(dirs[0].OrgId, "orgC");
  EXPECT_EQ(dirs[1].Id(), "acc1/orgA");
  EXPECT_EQ(dirs[1].SessionCount, 2) << "LOCAL_X.JSON counts; .bak, deleted_ and sub-folders not";
  EXPECT_EQ(dirs[2].Id(), "acc1/orgB");
  EXPECT_EQ(dirs[3].Id(), "acc2/leer");
  EXPECT_EQ(dirs[3].SessionCount, 0);
}

TEST(Catalogue, OnlyReadableObjectsBecomeSessions) {
  Fixture f;
  f.Meta("a", "o", "local_ok.json", R"({"sessionId":"ok"})");
  f.Meta("a", "o", "local_array.json", R"(["sessionId"])");
  // The closing brace is missing inside the raw string, so this is invalid JSON although the id
  // could be picked out of the text.
  f.Meta("a", "o", "local_broken.json", R"({"sessionId":"broken")");
  f.Meta("a", "o", "local_empty.json", "");
  f.Meta("a", "o", "local_string.json", R"("text")");
  f.Meta("a", "o", "deleted_x.json", R"({"sessionId":"deleted"})");
  f.Meta("a", "o", "local_y.json.bak", R"({"sessionId":"backup"})");
  // A leading UTF-8 byte-order mark must be skipped before parsing, or the session would be lost.
  f.Meta("a", "o", "local_bom.json", "\xEF\xBB\xBF{\"sessionId\":\"bom\"}");
  // Regression: one bad byte in the title made the session vanish from the list.
  f.Meta("a", "o", "local_bad.json", "{\"sessionId\":\"bad\",\"title\":\"M\xFCller\"}");
  const TSessionList sessions = ScanSessions(f.loc);
  std::vector<std::string> ids;
  for (const auto& s : sessions) {
    ids.push_back(s->SessionId);
    if (s->SessionId == "bad") {
      EXPECT_EQ(s->Title, "M�ller");
    }
  }
  // None of these sessions carries a time, so the scan's order says nothing here. Sorting makes
  // the comparison independent of it.
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<std::string>{"bad", "bom", "ok"}));
  EXPECT_EQ(sessions[0]->Account.Id(), "a/o");
  // The count goes by file name, not by content: nine files are written, two have names that don't
  // match, and the other seven count although only three of them become sessions.
  EXPECT_EQ(sessions[0]->Account.SessionCount, 7);
}

TEST(Catalogue, TranscriptsSizesAndOrder) {
  Fixture f;
  const std::string projects = f.loc.ProjectsDir();
  // Kept in a variable because the length of the metadata file is part of the session's expected
  // size below.
  const std::string metaWhole =
      R"({"sessionId":"whole","lastActivityAt":300,"cliSessionId":"t1",)"
      R"("lastAssistantCliSessionId":"t2","priorCliSessionIds":["gone","a.b"]})";
  f.Meta("acc", "org", "local_whole.json", metaWhole);
  // Has no lastActivityAt, so createdAt must stand in for it; its only transcript id has no file.
  f.Meta("acc", "org", "local_none.json",
         R"({"sessionId":"none","createdAt":200,"cliSessionId":"gone"})");
  f.Meta("acc", "org2", "local_old.json",
         R"({"sessionId":"old","lastActivityAt":100,"cliSessionId":"t2"})");
  f.Meta("acc", "org2", "local_zero.json", R"({"sessionId":"zero"})");
  f.Transcript("C--Work-demo", "t1", std::string(100, 'x'));
  f.Transcript("C--Work-demo", "t2", std::string(20, 'y'));
  // This transcript lies in a different project folder than t1 and t2, so one session's
  // transcripts may be spread over several projects.
  f.Transcript("-Users-demo-app", "a.b", std::string(3, 'z'));
  // A folder named like the transcript, without ".jsonl", belongs to it. Its files count towards
  // the size at every depth, dot files too.
  PutFile(projects + "\\C--Work-demo\\t1\\tool-results\\r.txt", std::string(1000, 'r'));
  PutFile(projects + "\\C--Work-demo\\t1\\.versteckt", std::string(7, 'h'));
  // Shares the transcript's name but not its extension, so it must be neither found nor counted.
  PutFile(projects + "\\C--Work-demo\\t1.json", "not a transcript");
  PutFile(projects + "\\C--Work-demo\\memory\\MEMORY.md", "memory is not part of the size");
  PutFile(projects + "\\C--Work-demo\\t2\\sub\\t9.jsonl", "not searched");

  const TSessionList sessions = ScanSessions(f.loc);
  std::vector<std::string> order;
  for (const auto& s : sessions) order.push_back(s->SessionId);
  // Sorted by last activity, newest first, across both org folders: 300, 200 (from createdAt),
  // 100, and 0 for the session without any time.
  EXPECT_EQ(order, (std::vector<std::string>{"whole", "none", "old", "zero"}));

  const TLocalSession* whole = f.Find(sessions, "whole");
  // Four ids are named: t1 as the current one, t2 as the last assistant's, then "gone" and "a.b"
  // as prior ones. The transcripts keep that order, with "gone" left out.
  ASSERT_EQ(whole->Transcripts.size(), 3u) << "the id found in no project folder is dropped";
  EXPECT_EQ(whole->Transcripts[0].CliSessionId, "t1");
  EXPECT_EQ(whole->Transcripts[0].ProjectKey, "C--Work-demo");
  EXPECT_EQ(whole->Transcripts[0].FileName, projects + "\\C--Work-demo\\t1.jsonl");
  EXPECT_EQ(whole->Transcripts[0].Folder, projects + "\\C--Work-demo\\t1");
  // t2 has a folder too (holding sub\t9.jsonl): counted whole, searched for nothing.
  EXPECT_EQ(whole->Transcripts[1].Folder, projects + "\\C--Work-demo\\t2");
  EXPECT_EQ(whole->Transcripts[2].CliSessionId, "a.b");
  // Without a folder beside the transcript the field is empty and does not name a path that
  // doesn't exist.
  EXPECT_EQ(whole->Transcripts[2].Folder, "");
  const std::int64_t metaSize = static_cast<std::int64_t>(metaWhole.size());
  // The metadata file, then t1 with 100 and its folder with 1000 + 7, t2 with 20 and its folder
  // with 12 ("not searched"), and a.b with 3. That is 1142 bytes on top of the metadata.
  EXPECT_EQ(whole->Size, metaSize + 100 + 1000 + 7 + 20 + 12 + 3);
  EXPECT_EQ(whole->MetaFile, f.OrgDir("acc", "org") + "\\local_whole.json");

  const TLocalSession* none = f.Find(sessions, "none");
  EXPECT_TRUE(none->Transcripts.empty());
  EXPECT_EQ(none->LastActivity, 200);
  // t2 also belongs to "whole". A transcript named by two sessions is listed under both.
  EXPECT_EQ(f.Find(sessions, "old")->Transcripts.size(), 1u);
  EXPECT_EQ(f.Find(sessions, "zero")->LastActivity, 0);
}

TEST(Catalogue, SameTranscriptInTwoProjectsComesFromTheSessionsOwnElseTheFirstListed) {
  Fixture f;
  f.Transcript("C--Eins", "dup", "1");
  f.Transcript("C--Zwei", "dup", "22");
  // Must run after both transcripts are written, since they create the two folders being listed.
  const std::vector<std::string> listed = FirstListed(f.loc.ProjectsDir());
  ASSERT_EQ(listed.size(), 2u);
  // The folder whose key is the one listed second: C:\Eins or C:\Zwei.
  const std::string second = "C:\\\\" + listed[1].substr(3);
  struct Row {
    const char* id;
    std::string members;  // what the metadata says besides the id
    std::string key;      // where the session's transcript is taken from
  };
  const Row rows[] = {
      {"none", R"("cliSessionId":"dup")", listed[0]},
      {"prior", R"("priorCliSessionIds":["dup"])", listed[0]},
      {"elsewhere", R"("cwd":"C:\\Drei","cliSessionId":"dup")", listed[0]},
      // Regression: a session moved to a new folder showed another project folder's stale copy.
      {"own", R"("cwd":")" + second + R"(","cliSessionId":"dup")", listed[1]},
      {"own, other case", R"("cwd":")" + text::AsciiLower(second) + R"(","cliSessionId":"dup")",
       listed[1]},
  };
  for (const Row& row : rows) {
    // The id is also part of the file name, so a row's id may only hold characters that Windows
    // allows there.
    f.Meta("a", "o", std::string("local_") + row.id + ".json",
           R"({"sessionId":")" + std::string(row.id) + R"(",)" + row.members + "}");
  }
  const TSessionList sessions = ScanSessions(f.loc);
  for (const Row& row : rows) {
    const TLocalSession* s = f.Find(sessions, row.id);
    ASSERT_NE(s, nullptr) << row.id;
    ASSERT_EQ(s->Transcripts.size(), 1u) << row.id;
    EXPECT_EQ(s->Transcripts[0].ProjectKey, row.key) << row.id;
    EXPECT_EQ(s->Transcripts[0].FileName, f.loc.ProjectsDir() + "\\" + row.key + "\\dup.jsonl")
        << row.id;
  }
}

// Regression: for a working folder longer than 200 key characters the first folder with the
// same prefix stood for the session's own, so a session showed another project's copy.
TEST(Catalogue, LongWorkingFolderTakesItsOwnCopyNotAnotherProjectsWithTheSamePrefix) {
  Fixture f;
  // 3 + 240 + 1 = 244 characters come before the differing names, so the two keys agree in their
  // first 200 characters and differ only in the hash that follows.
  const std::string common = "C:\\" + std::string(240, 'p') + "\\";
  const std::vector<std::string> paths = {common + "eins", common + "zwei"};
  // The transcript holds the bare path and no JSON, so there is no cwd in it to go by. The right
  // folder has to be recognised by its name.
  for (const std::string& path : paths) f.Transcript(ClaudeProjectKey(path), "dup", path);
  const std::vector<std::string> listed = FirstListed(f.loc.ProjectsDir());
  ASSERT_EQ(listed.size(), 2u);
  // Picks the path whose folder is listed second, so that taking the first folder with the same
  // prefix would fail the test.
  const std::string second = ClaudeProjectKey(paths[0]) == listed[1] ? paths[0] : paths[1];
  // The path must be escaped because its backslashes would otherwise be read as JSON escapes.
  f.Meta("a", "o", "local_lang.json",
         R"({"sessionId":"lang","cwd":")" + importtest::Escaped(second) +
             R"(","cliSessionId":"dup"})");
  const TSessionList sessions = ScanSessions(f.loc);
  const TLocalSession* s = f.Find(sessions, "lang");
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->Transcripts.size(), 1u);
  EXPECT_EQ(s->Transcripts[0].ProjectKey, listed[1]);
}

TEST(Catalogue, MissingFolders) {
  Fixture f;
  EXPECT_TRUE(ScanSessions(f.loc).empty()) << "no sessions root";
  f.Meta("a", "o", "local_1.json", R"({"sessionId":"s1","cliSessionId":"t"})");
  const TSessionList sessions = ScanSessions(f.loc);
  // A session is listed even when none of its transcripts can be found; the missing folder is no
  // error.
  ASSERT_EQ(sessions.size(), 1u) << "no projects folder";
  EXPECT_TRUE(sessions[0]->Transcripts.empty());
}

TEST(Catalogue, ReadTranscriptCwd) {
  Fixture f;
  const std::string other = R"({"type":"summary"})";
  const std::string work = R"({"type":"user","cwd":"C:\\Work"})";
  std::string five00;
  for (int i = 0; i < 500; ++i) five00 += other + "\n";
  // An empty cwd must not end the search: the value comes from the second line. The lines end in
  // CR LF here, which must not disturb the parsing.
  const std::string twoLines = f.Transcript("k", "two",
                                            R"({"cwd":""})"
                                            "\r\n" +
                                                work + "\r\n");
  const std::string late = f.Transcript("k", "late", five00 + work + "\n");
  EXPECT_EQ(ReadTranscriptCwd(twoLines), "C:\\Work");
  EXPECT_EQ(ReadTranscriptCwd(late), "");

  // Claude may hold the transcript open for writing meanwhile.
  HANDLE writer =
      ::CreateFileW(wintest::Long(twoLines).c_str(), GENERIC_WRITE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  // The writer is still open with write access. Windows lets a second open succeed only if it
  // shares writing too, so the reader has to ask for FILE_SHARE_WRITE.
  EXPECT_EQ(ReadTranscriptCwd(twoLines), "C:\\Work");
  ::CloseHandle(writer);

  const std::string missing = f.temp.Str() + "\\fehlt.jsonl";
  // A file that can't be opened throws, whereas a readable file without a usable cwd gives "". The
  // message carries the path and the system's own text for the error code.
  EXPECT_THROW_MSG(ReadTranscriptCwd(missing), TError,
                   "Datei " + missing +
                       " kann nicht geöffnet werden: " + wintest::SystemText(ERROR_FILE_NOT_FOUND));
}

}  // namespace
