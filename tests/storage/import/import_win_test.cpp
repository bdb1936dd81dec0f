// The import on real folder trees under Wine: a package from a Mac imported into a Windows
// tree, imported again with and without overwriting, and packages whose names try to leave
// the target folders.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <random>
#include <regex>

#include "base/error.h"
#include "base/json.h"
#include "base/progress.h"
#include "paths/uPfade.h"
#include "storage/files/fs.h"
#include "storage/import/import.h"
#include "storage/import/import_preview.h"
#include "storage/check/import_check.h"
#include "storage/local/catalogue.h"
#include "storage/local/locations.h"
#include "storage/local/project_folder.h"
#include "storage/package/manifest.h"
#include "storage/package/package_reader.h"
#include "system/clock.h"
#include "tests/storage/import_tree.h"
#include "tests/support/test_helpers.h"

namespace {

using importtest::Below;
using importtest::Escaped;
using importtest::ReadTree;
using importtest::TTree;
using wintest::Exists;
using wintest::GetFile;
using wintest::PutFile;

// The source computer: a Mac, its home folder and a project on an external volume.
const std::string kWebshop = "/Users/demo/Code/webshop";
const std::string kBerichte = "/Volumes/Daten/berichte";
const std::string kWebshopKey = "-Users-demo-Code-webshop";
const std::string kBerichteKey = "-Volumes-Daten-berichte";
// The transcripts that each session's metadata names (compact, as the import writes them).
const std::string kIdsA = R"("cliSessionId":"tA")";
const std::string kIdsB = R"("cliSessionId":"tShared")";
const std::string kIdsC = R"("cliSessionId":"tC","priorCliSessionIds":["tShared"])";

// A transcript whose whole-value path strings begin with root (sep after it); the source's
// path inside a command line, and in a line cut off before its closing quote, stays as the
// source wrote it.
std::string Transcript(const std::string& id, const std::string& root, const std::string& sep,
                       const std::string& source) {
  return R"({"type":"summary","summary":"Gr\u00fc\u00dfe","leafUuid":")" + id + "\"}\n" +
         R"({"type":"user","cwd":")" + root + R"(","sessionId":")" + id +
         R"(","message":{"content":"cd )" + source + R"( && make"}})" + "\n" +
         R"({"type":"assistant","cwd":")" + root + R"(","toolUseResult":{"file":")" + root + sep +
         "Grüße.txt\"}}\r\n" + "{\"damaged\":\"" + source + "\n";
}

class ImportTest : public ::testing::Test {
protected:
  void SetUp() override {
    root = temp.Str();
    ziel = root + "\\ziel";
    target.AppDir = root + "\\ziel\\AppData\\Claude";
    target.Home = root + "\\ziel\\Jürgen";
    target.ConfigDir = target.Home + "\\.claude";
    data = root + "\\ziel\\D\\Daten";
    account = {"acc-1", "org-1", target.SessionsRoot() + "\\acc-1\\org-1", 0};
    wintest::MakeFolder(account.Dir);
    wintest::MakeFolder(data + "\\berichte");
    webshop = target.Home + "\\Code\\webshop";
    berichte = data + "\\berichte";
    webshopKey = ProjectKeyFor(webshop);
    berichteKey = ProjectKeyFor(berichte);
    packageFile = root + "\\paket.zip";
    BuildPackage();
  }

  std::vector<TPathRule> Rules() const {
    return {TPathRule::Create("/Users/demo", target.Home),
            TPathRule::Create("/Volumes/Daten", data)};
  }

  void AddSession(const std::string& id, const std::string& title, const std::string& cwd,
                  std::vector<TManifestTranscript> transcripts, std::vector<std::string> history,
                  const std::string& metadata) {
    auto s = std::make_unique<TManifestSession>();
    s->SessionId = id;
    s->AccountId = "acc-mac";
    s->OrgId = "org-mac";
    s->Title = title;
    s->Cwd = cwd;
    s->Transcripts = std::move(transcripts);
    s->FileHistory = std::move(history);
    pkg.Manifest.Sessions.push_back(std::move(s));
    pkg.Add("sessions/" + id + ".json", metadata);
  }

  // transcripts: the members naming them, written compactly.
  static std::string Metadata(const std::string& id, const std::string& cwd,
                              const std::string& transcripts) {
    return "{\n  \"sessionId\": \"" + id + "\",\n  \"title\": \"März\",\n  \"cwd\": \"" + cwd +
           "\",\n  \"bridgeSessionIds\": [\"b\"],\n  \"createdAt\": 1.50e12,\n" +
           "  \"chromeTabGroupId\": 7,\n  \"terminalClaudeTabOrdinal\": 2,\n  " + transcripts +
           ",\n  \"model\": \"m\"\n}";
  }
  // The metadata as the import writes it.
  static std::string WrittenMetadata(const std::string& id, const std::string& cwd,
                                     const std::string& transcripts) {
    return "{\"sessionId\":\"" + id + R"(","title":"M\u00E4rz","cwd":")" + Escaped(cwd) +
           R"(","createdAt":1.50e12,)" + transcripts + R"(,"model":"m"})";
  }

  void BuildPackage() {
    TManifest& m = pkg.Manifest;
    m.Format = "claude-mappenzug";
    m.Version = 1;
    m.SourceOS = "macos";
    m.SourceHome = "/Users/demo";
    AddSession("local_aaa", "Webshop überarbeiten", kWebshop,
               {{"tA", kWebshopKey, kWebshop, true, {}}}, {"tA"},
               Metadata("local_aaa", kWebshop, kIdsA));
    pkg.Add("projects/" + kWebshopKey + "/tA.jsonl", Transcript("tA", kWebshop, "/", kWebshop));
    pkg.Add("projects/" + kWebshopKey + "/tA/tool-results/r.txt", "Ausgabe in " + kWebshop);
    pkg.Add("projects/" + kWebshopKey + "/tA/subagents/agent-1.jsonl",
            Transcript("agent", kWebshop, "/", kWebshop));
    pkg.Add("projects/" + kWebshopKey + "/tA/Meta.JSON", "{\"root\": \"" + kWebshop + "\"}");
    pkg.Add("file-history/tA/3f9a@v1", "print('/Users/demo')\n");
    pkg.Add("file-history/tA/3f9a@v2", std::string("\0\x01\xFF", 3));
    // Two sessions that continue one transcript.
    AddSession("local_bbb", "Bericht März", kBerichte,
               {{"tShared", kBerichteKey, kBerichte, false, {}}}, {},
               Metadata("local_bbb", kBerichte, kIdsB));
    AddSession("ccc", "Bericht April", kBerichte,
               {{"tShared", kBerichteKey, kBerichte, false, {}},
                {"tC", kBerichteKey, kBerichte, false, {}}},
               {}, Metadata("ccc", kBerichte, kIdsC));
    pkg.Add("projects/" + kBerichteKey + "/tShared.jsonl",
            Transcript("tShared", kBerichte, "/", kBerichte));
    pkg.Add("projects/" + kBerichteKey + "/tC.jsonl", Transcript("tC", kBerichte, "/", kBerichte));
    pkg.Add("projects/" + kWebshopKey + "/memory/MEMORY.md", "# webshop\n");
    pkg.Add("projects/" + kBerichteKey + "/memory/MEMORY.md", "# berichte\n");
    pkg.Add("projects/" + kBerichteKey + "/memory/notes/a.md", "Notiz\n");
    m.Memories = {{kBerichteKey, kBerichte}, {kWebshopKey, kWebshop}};
  }

  // What an import of the whole package into the empty tree leaves, by path below ziel.
  TTree ImportedTree() const {
    const std::string sessions = "AppData\\Claude\\claude-code-sessions\\acc-1\\org-1\\";
    const std::string projects = "Jürgen\\.claude\\projects\\";
    const std::string web = projects + webshopKey + "\\";
    const std::string ber = projects + berichteKey + "\\";
    const std::string history = "Jürgen\\.claude\\file-history\\tA\\";
    const std::string w = Escaped(webshop);
    const std::string b = Escaped(berichte);
    return {
        {sessions + "local_aaa.json", WrittenMetadata("local_aaa", webshop, kIdsA)},
        {sessions + "local_bbb.json", WrittenMetadata("local_bbb", berichte, kIdsB)},
        {sessions + "ccc.json", WrittenMetadata("ccc", berichte, kIdsC)},
        {sessions + "deleted_other", "{}"},
        {web + "tA.jsonl", Transcript("tA", w, "\\\\", kWebshop)},
        {web + "tA\\tool-results\\r.txt", "Ausgabe in " + kWebshop},
        {web + "tA\\subagents\\agent-1.jsonl", Transcript("agent", w, "\\\\", kWebshop)},
        {web + "tA\\Meta.JSON", "{\"root\": \"" + w + "\"}"},
        {web + "memory\\MEMORY.md", "# webshop\n"},
        {ber + "tShared.jsonl", Transcript("tShared", b, "\\\\", kBerichte)},
        {ber + "tC.jsonl", Transcript("tC", b, "\\\\", kBerichte)},
        {ber + "memory\\MEMORY.md", "# berichte\n"},
        {ber + "memory\\notes\\a.md", "Notiz\n"},
        {history + "3f9a@v1", "print('/Users/demo')\n"},
        {history + "3f9a@v2", std::string("\0\x01\xFF", 3)},
    };
  }

  TImportResult Import(std::vector<std::string> ids, bool overwrite, bool memory = true,
                       bool history = true, std::vector<std::string>* progress = nullptr) {
    const auto package = TImportPackage::Open(packageFile);
    const TPathMapper mapper(Rules(), {.SourceWindows = package->Manifest().SourceWindows()});
    return ImportSessions(*package, ids, mapper, account,
                          {.Overwrite = overwrite, .Memory = memory, .History = history}, target,
                          [&](const std::string& text) {
                            if (progress) progress->push_back(text);
                          });
  }

  static std::vector<std::string> AllIds() { return {"ccc", "local_aaa", "local_bbb", "nope"}; }

  testsupport::TempDir temp;
  std::string root, ziel, data, webshop, berichte, webshopKey, berichteKey, packageFile;
  TLocations target;
  TAccountDir account;
  importtest::TPackage pkg;
};

TEST_F(ImportTest, MacPackageLandsInWindowsTreeWithMappedPaths) {
  pkg.Write(packageFile);
  PutFile(account.Dir + "\\deleted_bbb", "{}");    // marker of local_bbb
  PutFile(account.Dir + "\\deleted_ccc", "{}");    // marker of an id without "local_"
  PutFile(account.Dir + "\\deleted_other", "{}");  // belongs to no imported session

  std::vector<std::string> progress;
  const TImportResult result = Import(AllIds(), false, true, true, &progress);
  EXPECT_EQ(result.Imported, 3);
  EXPECT_EQ(result.Skipped, 0);
  EXPECT_EQ(result.MemoryFiles, 3);
  EXPECT_EQ(result.MemoryKept, 0);
  // Manifest order, counting only ids the manifest holds.
  EXPECT_EQ(progress, (std::vector<std::string>{"1/3: Webshop überarbeiten", "2/3: Bericht März",
                                                "3/3: Bericht April"}));
  // Every file, and nothing else: no temporary file; in the backup folder the deletion markers
  // the run removed, which a restore puts back, and the run's record.
  ASSERT_TRUE(result.BackupDir.starts_with(ziel + "\\")) << result.BackupDir;
  const std::string backup = result.BackupDir.substr(ziel.size() + 1) + "\\";
  TTree expected = ImportedTree();
  for (const char* marker : {"deleted_bbb", "deleted_ccc"})
    expected[backup + "claude-code-sessions\\acc-1\\org-1\\" + marker] = "{}";
  const TTree written = ReadTree(ziel);
  EXPECT_EQ(written, importtest::WithNewRecords(expected, written));

  // The catalogue lists files named local_*.json only, so "ccc" is not among them.
  const TSessionList scanned = ScanSessions(target);
  ASSERT_EQ(scanned.size(), 2u);
  for (const auto& s : scanned) {
    EXPECT_EQ(s->Cwd, s->SessionId == "local_aaa" ? webshop : berichte) << s->SessionId;
    ASSERT_EQ(s->Transcripts.size(), 1u) << s->SessionId;
    for (const auto& t : s->Transcripts) {
      EXPECT_EQ(t.ProjectKey, s->SessionId == "local_aaa" ? webshopKey : berichteKey);
      EXPECT_TRUE(Exists(t.FileName)) << t.FileName;
      EXPECT_EQ(ReadTranscriptCwd(t.FileName), s->Cwd);
    }
  }
}

// Regression: the package's project key only names entries (the local folder follows from the
// mapped path), so an empty one refused the whole package for nothing.
TEST_F(ImportTest, PackageProjectKeyNeedNotBeAName) {
  importtest::TPackage p = importtest::Copy(pkg);
  p.Manifest.Sessions[0]->Transcripts[0].ProjectKey = "";
  const std::string oldPrefix = "projects/" + kWebshopKey + "/tA";
  for (auto& [name, bytes] : p.Entries)
    if (name.starts_with(oldPrefix)) name = "projects//tA" + name.substr(oldPrefix.size());
  p.Write(packageFile);
  const TImportResult result = Import(AllIds(), false);
  EXPECT_EQ(result.Imported, 3);
  const TTree expected = ImportedTree();
  const TTree written = ReadTree(ziel);
  const std::string transcript = "Jürgen\\.claude\\projects\\" + webshopKey + "\\tA.jsonl";
  ASSERT_TRUE(written.contains(transcript));
  EXPECT_EQ(written.at(transcript), expected.at(transcript));
  const std::string companion = "Jürgen\\.claude\\projects\\" + webshopKey + "\\tA\\";
  EXPECT_EQ(Below(written, companion), Below(expected, companion));
}

// Regression: the deletion marker must be gone before the metadata file is written; here the
// metadata's rename fails (a folder holds its name), and the marker must be gone all the same.
TEST_F(ImportTest, DeletionMarkerGoesBeforeTheMetadataFile) {
  pkg.Write(packageFile);
  PutFile(account.Dir + "\\deleted_aaa", "{}");
  wintest::MakeFolder(account.Dir + "\\local_aaa.json");
  EXPECT_THROW_MSG(Import({"local_aaa"}, true), TError,
                   account.Dir + "\\local_aaa.json kann nicht geschrieben werden: " +
                       wintest::SystemText(ERROR_ACCESS_DENIED));
  EXPECT_FALSE(Exists(account.Dir + "\\deleted_aaa"));
}

// Regression: runs in the same second shared one backup folder, and a copy that an earlier run
// had left there kept this run's original out.
TEST_F(ImportTest, EachRunBacksUpIntoAFolderOfItsOwn) {
  pkg.Write(packageFile);
  Import({"local_aaa"}, false);
  const std::string meta = account.Dir + "\\local_aaa.json";
  PutFile(meta, "{\"title\":\"lokal\"}");
  // Folders of earlier runs for every second in which this run may start.
  SYSTEMTIME now;
  ::GetLocalTime(&now);
  FILETIME at;
  ::SystemTimeToFileTime(&now, &at);
  std::vector<std::string> taken;
  for (int second = 0; second < 30; ++second) {
    ULARGE_INTEGER ticks{{at.dwLowDateTime, at.dwHighDateTime}};
    ticks.QuadPart += static_cast<ULONGLONG>(second) * 10000000;
    const FILETIME later{ticks.LowPart, ticks.HighPart};
    SYSTEMTIME t;
    ::FileTimeToSystemTime(&later, &t);
    const std::string folder =
        target.BackupsDir() + "\\" +
        BackupFolderName({t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond});
    PutFile(folder + "\\claude-code-sessions\\acc-1\\org-1\\local_aaa.json", "fremd");
    taken.push_back(folder);
  }
  const TImportResult result = Import({"local_aaa"}, true);
  EXPECT_TRUE(result.BackupDir.ends_with("-2")) << result.BackupDir;
  EXPECT_EQ(std::find(taken.begin(), taken.end(), result.BackupDir), taken.end());
  EXPECT_EQ(GetFile(result.BackupDir + "\\claude-code-sessions\\acc-1\\org-1\\local_aaa.json"),
            "{\"title\":\"lokal\"}");
}

// Files the user made read-only are replaced like any other once their backup copies are
// complete; the copies are plain files, and no temporary file stays.
TEST_F(ImportTest, OverwriteReplacesReadOnlyFilesAfterPlainBackupCopies) {
  const wintest::TTreeCleanup cleanup(ziel);
  pkg.Write(packageFile);
  Import({"local_aaa"}, false);
  const std::string web = target.ProjectsDir() + "\\" + webshopKey;
  const std::string sessionsRel = "claude-code-sessions\\acc-1\\org-1\\";
  const std::string webRel = "projects\\" + webshopKey + "\\";
  const struct {
    std::string path, rel;
  } originals[] = {
      {account.Dir + "\\local_aaa.json", sessionsRel + "local_aaa.json"},
      {web + "\\tA.jsonl", webRel + "tA.jsonl"},
      {web + "\\tA.desktop-released.json", webRel + "tA.desktop-released.json"},
      {web + "\\tA\\tool-results\\r.txt", webRel + "tA\\tool-results\\r.txt"},
  };
  const TTree imported = ReadTree(ziel);
  for (const auto& o : originals) {
    PutFile(o.path, "lokal " + o.rel);
    wintest::SetReadOnly(o.path);
  }

  const TImportResult result = Import({"local_aaa"}, true);
  EXPECT_EQ(result.Imported, 1);
  ASSERT_FALSE(result.BackupDir.empty());
  for (const auto& o : originals) {
    SCOPED_TRACE(o.rel);
    const std::string copy = result.BackupDir + "\\" + o.rel;
    EXPECT_EQ(GetFile(copy), "lokal " + o.rel);
    EXPECT_FALSE(wintest::IsReadOnly(copy));
    EXPECT_FALSE(wintest::IsReadOnly(o.path));
  }
  EXPECT_FALSE(Exists(web + "\\tA.desktop-released.json"));
  TTree after = ReadTree(ziel);
  for (const auto& [path, bytes] : imported) {
    EXPECT_EQ(after[path], bytes) << path;
    after.erase(path);
  }
  // What is left is the backup folder, and no temporary file anywhere.
  for (const auto& [path, bytes] : after)
    EXPECT_TRUE(path.find("\\backups\\") != std::string::npos) << path;
  for (const auto& [path, bytes] : ReadTree(root)) EXPECT_FALSE(path.ends_with(".mz-tmp")) << path;
}

// Regression: two project keys that differ only in letter case are one folder on Windows; the
// second session's backup of it took in what the first session had just written.
TEST_F(ImportTest, ItemsBackedUpOnceWhateverTheLetterCase) {
  importtest::TPackage p;
  p.Manifest.Format = TManifest::kFormat;
  p.Manifest.Version = TManifest::kVersion;
  p.Manifest.SourceOS = "macos";
  p.Manifest.SourceHome = "/Users/demo";
  for (const std::string folder : {"Proj", "proj"}) {
    auto s = std::make_unique<TManifestSession>();
    s->SessionId = "local_" + folder;
    s->Transcripts.push_back({"tX", "-Users-demo-" + folder, "/Users/demo/" + folder, true, {}});
    p.Manifest.Sessions.push_back(std::move(s));
    p.Add("sessions/local_" + folder + ".json", "{}");
    p.Add("projects/-Users-demo-" + folder + "/tX/" + folder + ".txt", folder);
  }
  p.Write(packageFile);
  const std::string local = target.ProjectsDir() + "\\" + ProjectKeyFor(target.Home + "\\Proj");
  PutFile(local + "\\tX\\alt.txt", "alt");
  const TImportResult result = Import({"local_Proj", "local_proj"}, true);
  EXPECT_EQ(result.Imported, 2);
  const TTree backup = ReadTree(result.BackupDir + "\\projects");
  ASSERT_EQ(backup.size(), 1u);
  EXPECT_EQ(backup.begin()->second, "alt");
}

TEST_F(ImportTest, ReimportSkipsAndOverwriteBacksUpTheEarlierFiles) {
  pkg.Write(packageFile);
  Import(AllIds(), false);
  const std::string web = target.ProjectsDir() + "\\" + webshopKey;
  const std::string ber = target.ProjectsDir() + "\\" + berichteKey;
  wintest::RemoveTree(web + "\\memory");  // merged again although its session is skipped
  PutFile(ber + "\\memory\\MEMORY.md", "# lokal geändert\n");

  const TTree afterFirst = ReadTree(ziel);
  TImportResult again = Import(AllIds(), false);
  EXPECT_EQ(again.Imported, 0);
  EXPECT_EQ(again.Skipped, 3);
  EXPECT_EQ(again.MemoryFiles, 1);
  EXPECT_EQ(again.MemoryKept, 2);
  EXPECT_EQ(again.BackupDir, "");
  TTree expected = afterFirst;
  expected["Jürgen\\.claude\\projects\\" + webshopKey + "\\memory\\MEMORY.md"] = "# webshop\n";
  expected = importtest::WithNewRecords(expected, ReadTree(ziel));
  EXPECT_EQ(ReadTree(ziel), expected);

  // Local changes since: every one of them is an earlier file that overwriting replaces.
  PutFile(web + "\\tA.jsonl", "lokal weitergeführt\n");
  PutFile(web + "\\tA.desktop-released.json", "{\"released\":true}");
  PutFile(web + "\\tA\\extra.txt", "bleibt");
  PutFile(web + "\\tA\\tool-results\\r.txt", "lokal");
  PutFile(ber + "\\tShared.jsonl", "lokal, von zwei Sitzungen benutzt\n");
  PutFile(account.Dir + "\\local_aaa.json", "{\"title\":\"lokal\"}");
  // Regression: a snapshot of a session that went on here was replaced without a backup.
  PutFile(target.FileHistoryDir() + "\\tA\\3f9a@v1", "lokal weitergeführt\n");
  PutFile(target.FileHistoryDir() + "\\tA\\3f9a@v3", "nur hier");
  const TTree before = ReadTree(ziel);

  const TDateTime start = LocalNow();
  const TImportResult overwritten = Import(AllIds(), true);
  const TDateTime end = LocalNow();
  EXPECT_EQ(overwritten.Imported, 3);
  EXPECT_EQ(overwritten.Skipped, 0);
  EXPECT_EQ(overwritten.MemoryKept, 3);
  const std::string backupName =
      overwritten.BackupDir.substr(overwritten.BackupDir.rfind('\\') + 1);
  EXPECT_EQ(overwritten.BackupDir, target.BackupsDir() + "\\" + backupName);
  // "-2", "-3" when the runs before, which made folders for their records, began in the same
  // second.
  EXPECT_TRUE(std::regex_match(backupName, std::regex("mappenzug-[0-9]{8}-[0-9]{6}(-[0-9]+)?")));
  const std::string startName = backupName.substr(0, BackupFolderName(start).size());
  EXPECT_GE(startName, BackupFolderName(start));
  EXPECT_LE(startName, BackupFolderName(end));

  // Exactly the replaced items, as they were before the run, in Claude's layout; the shared
  // transcript once, with its local content rather than what the first of its sessions wrote.
  const std::string home = "Jürgen\\.claude\\";
  const std::string sessions = "AppData\\Claude\\claude-code-sessions\\acc-1\\org-1\\";
  const std::string webRel = "projects\\" + webshopKey + "\\";
  const std::string berRel = "projects\\" + berichteKey + "\\";
  TTree expectedBackup;
  for (const char* name : {"local_aaa.json", "local_bbb.json", "ccc.json"})
    expectedBackup["claude-code-sessions\\acc-1\\org-1\\" + std::string(name)] =
        before.at(sessions + name);
  for (const auto& [path, bytes] : Below(before, home + webRel + "tA\\"))
    expectedBackup[webRel + "tA\\" + path] = bytes;
  for (const char* name : {"tA.jsonl", "tA.desktop-released.json"})
    expectedBackup[webRel + name] = before.at(home + webRel + name);
  for (const char* name : {"tShared.jsonl", "tC.jsonl"})
    expectedBackup[berRel + name] = before.at(home + berRel + name);
  for (const char* name : {"3f9a@v1", "3f9a@v2"})
    expectedBackup["file-history\\tA\\" + std::string(name)] =
        before.at(home + "file-history\\tA\\" + name);
  EXPECT_EQ(ReadTree(overwritten.BackupDir),
            importtest::WithNewRecords(expectedBackup, ReadTree(overwritten.BackupDir)));

  // The package's versions again; the companion file the package lacks stays, the release
  // marker is gone.
  TTree expectedAfter = expected;
  expectedAfter[home + webRel + "tA\\extra.txt"] = "bleibt";
  expectedAfter[home + "file-history\\tA\\3f9a@v3"] = "nur hier";
  for (const auto& [path, bytes] : ReadTree(overwritten.BackupDir))
    expectedAfter[home + "backups\\" + backupName + "\\" + path] = bytes;
  EXPECT_EQ(ReadTree(ziel), expectedAfter);
}

// Regression: a failure carried only its cause, though the run had imported sessions and
// backed up what it replaced; what the run had done by then comes with it.
TEST_F(ImportTest, FailureCarriesWhatTheRunHadDone) {
  for (auto& [name, bytes] : pkg.Entries)
    if (name == "sessions/local_bbb.json") bytes = "[\"kein Objekt\"]";
  pkg.Write(packageFile);
  PutFile(account.Dir + "\\local_aaa.json", "{\"title\":\"lokal\"}");
  try {
    Import(AllIds(), true);
    ADD_FAILURE() << "no failure";
  } catch (const TImportFailed& e) {
    EXPECT_EQ(std::string(e.what()), "Sitzungseintrag ist kein gültiges JSON.");
    EXPECT_EQ(e.Done.Chosen, 3);
    EXPECT_EQ(e.Done.Imported, 1);
    EXPECT_TRUE(e.Done.BackupDir.starts_with(target.BackupsDir() + "\\mappenzug-"))
        << e.Done.BackupDir;
    EXPECT_EQ(GetFile(e.Done.BackupDir + "\\claude-code-sessions\\acc-1\\org-1\\local_aaa.json"),
              "{\"title\":\"lokal\"}");
  }
}

TEST_F(ImportTest, OptionsLeaveMemoryAndHistoryAlone) {
  pkg.Write(packageFile);
  const TImportResult result = Import({"local_aaa"}, false, false, false);
  EXPECT_EQ(result.Imported, 1);
  EXPECT_EQ(result.MemoryFiles + result.MemoryKept, 0);
  EXPECT_FALSE(Exists(target.FileHistoryDir()));
  EXPECT_FALSE(Exists(target.ProjectsDir() + "\\" + webshopKey + "\\memory"));
  EXPECT_FALSE(Exists(target.ProjectsDir() + "\\" + berichteKey));
  EXPECT_TRUE(Exists(target.ProjectsDir() + "\\" + webshopKey + "\\tA.jsonl"));
}

// The import itself removes the temporary packages of relinks that were killed, so that no
// caller can forget to; a live relink's package, whose lock is held open, stays.
TEST_F(ImportTest, RemovesThePackagesThatDeadRelinksLeftBehind) {
  const std::string tmp = temp.Str() + "\\tmp";
  wintest::TEnvGuard env;
  wintest::UseTemporaryFolder(env, tmp);
  const std::string run = tmp + "\\mappenzug-umhaengen-mappenzug-20250101-000000-";
  PutFile(run + "7.zip", "killed after the export");
  PutFile(run + "8.zip.mz-tmp", "killed during the export");
  PutFile(run + "8.lock", "");
  PutFile(run + "9.zip", "a run still going");
  const HANDLE lock = ::CreateFileW(wintest::Long(run + "9.lock").c_str(), GENERIC_WRITE, 0,
                                    nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  pkg.Write(packageFile);
  Import({"local_aaa"}, false);
  ::CloseHandle(lock);
  std::vector<std::string> left;
  ListFolder(tmp, &left, nullptr);
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left,
            (std::vector<std::string>{"mappenzug-umhaengen-mappenzug-20250101-000000-9.lock",
                                      "mappenzug-umhaengen-mappenzug-20250101-000000-9.zip"}));
}

TEST_F(ImportTest, BrokenMetadataStopsBeforeTheSessionsFiles) {
  for (auto& [name, bytes] : pkg.Entries)
    if (name == "sessions/local_bbb.json") bytes = "[\"kein Objekt\"]";
  pkg.Write(packageFile);
  EXPECT_THROW_MSG(Import(AllIds(), false), TError, "Sitzungseintrag ist kein gültiges JSON.");
  EXPECT_TRUE(Exists(account.Dir + "\\local_aaa.json"));
  EXPECT_FALSE(Exists(account.Dir + "\\local_bbb.json"));
  EXPECT_FALSE(Exists(target.ProjectsDir() + "\\" + berichteKey));
}

// Names from another computer become parts of local paths. Any that is not a plain name
// refuses the run before anything at all is written.
TEST_F(ImportTest, HostileNamesRefuseTheRunBeforeAnyWrite) {
  const std::string invalidName = "Ungültiger Name in manifest.json: „";
  const std::string nothing = "“. Es wurde nichts importiert.";
  const std::string invalidEntry = "Ungültiger Eintrag in der ZIP-Datei: ";
  struct Row {
    const char* name;
    std::function<void(importtest::TPackage&)> change;
    std::string message;
  };
  const auto firstSession = [](importtest::TPackage& p) -> TManifestSession& {
    return *p.Manifest.Sessions[0];
  };
  const Row rows[] = {
      {"session id climbing up", [&](auto& p) { firstSession(p).SessionId = "..\\..\\evil"; },
       invalidName + "..\\..\\evil" + nothing},
      {"session id with a folder, its entry present",
       [&](auto& p) {
         firstSession(p).SessionId = "sub/x";
         p.Add("sessions/sub/x.json", "{}");
       },
       invalidName + "sub/x" + nothing},
      {"session id rooted, its entry present",
       [&](auto& p) {
         firstSession(p).SessionId = "/x";
         p.Add("sessions//x.json", "{}");
       },
       invalidName + "/x" + nothing},
      {"session id empty", [&](auto& p) { firstSession(p).SessionId = ""; }, invalidName + nothing},
      {"session id a dot", [&](auto& p) { firstSession(p).SessionId = "."; },
       invalidName + "." + nothing},
      {"session id with a drive", [&](auto& p) { firstSession(p).SessionId = "C:evil"; },
       invalidName + "C:evil" + nothing},
      {"transcript id climbing up",
       [&](auto& p) { firstSession(p).Transcripts[0].CliSessionId = ".."; },
       invalidName + ".." + nothing},
      {"transcript id with a folder, its entry present",
       [&](auto& p) {
         firstSession(p).Transcripts[0].CliSessionId = "a/b";
         p.Add("projects/" + kWebshopKey + "/a/b.jsonl", "{}");
       },
       invalidName + "a/b" + nothing},
      {"transcript id empty, its entry present",
       [&](auto& p) {
         firstSession(p).Transcripts[0].CliSessionId = "";
         p.Add("projects/" + kWebshopKey + "/.jsonl", "{}");
       },
       invalidName + nothing},
      {"file-history id rooted, its entries present",
       [&](auto& p) {
         firstSession(p).FileHistory = {"/windows"};
         p.Add("file-history//windows/win.ini", "x");
       },
       invalidName + "/windows" + nothing},
      {"file-history id empty, its entries present",
       [&](auto& p) {
         firstSession(p).FileHistory = {""};
         p.Add("file-history//x", "x");
       },
       invalidName + nothing},
      {"companion entry with an empty component",
       [&](auto& p) { p.Add("projects/" + kWebshopKey + "/tA//x.txt", "x"); },
       invalidEntry + "projects/" + kWebshopKey + "/tA//x.txt"},
      {"companion entry with a dot component",
       [&](auto& p) { p.Add("projects/" + kWebshopKey + "/tA/./x.txt", "x"); },
       invalidEntry + "projects/" + kWebshopKey + "/tA/./x.txt"},
      {"file-history entry rooted below its prefix",
       [&](auto& p) { p.Add("file-history/tA//x", "x"); }, invalidEntry + "file-history/tA//x"},
      {"memory entry rooted below its prefix",
       [&](auto& p) { p.Add("projects/" + kBerichteKey + "/memory//x.md", "x"); },
       invalidEntry + "projects/" + kBerichteKey + "/memory//x.md"},
      // The last session's names are checked before the first session is written.
      {"only the last session is hostile",
       [&](auto& p) { p.Manifest.Sessions[2]->Transcripts[1].CliSessionId = "."; },
       invalidName + "." + nothing},
  };
  for (const auto& row : rows) {
    importtest::TPackage hostile = importtest::Copy(pkg);
    row.change(hostile);
    hostile.Write(packageFile);
    PutFile(account.Dir + "\\deleted_aaa", "{}");
    const TTree before = ReadTree(ziel);
    std::vector<std::string> ids;
    for (const auto& s : hostile.Manifest.Sessions) ids.push_back(s->SessionId);
    EXPECT_THROW_MSG(Import(ids, true), TError, row.message) << row.name;
    EXPECT_EQ(ReadTree(ziel), before) << row.name;
    EXPECT_FALSE(Exists(target.ProjectsDir())) << row.name;
  }
}

}  // namespace

namespace {

// A working folder of 262 characters: Claude names its project folder by the first 200
// characters of the key and the path's hash. A folder of another project that shares those 200
// characters is not taken; a folder whose transcripts were made in this working folder is, even
// under another suffix. The dry run's answers and the import agree throughout.
TEST_F(ImportTest, LongWorkingFolderGetsClaudesKey) {
  const std::string prefix = target.Home + "\\Projekte\\";
  std::string tail;
  while (prefix.size() + tail.size() < 262) tail += "Kunde-Mueller-GmbH/";
  tail.resize(262 - prefix.size());
  if (tail.back() == '/') tail.back() = 'x';  // the temporary folder's length varies
  std::string localTail = tail;
  std::replace(localTail.begin(), localTail.end(), '/', '\\');
  const std::string source = "/Users/demo/Projekte/" + tail;
  const std::string local = prefix + localTail;
  ASSERT_EQ(local.size(), 262u);
  const std::string sourceKey = ClaudeProjectKey(source);
  const std::string claudeKey = ClaudeProjectKey(local);
  ASSERT_EQ(claudeKey.size(), 201 + ProjectKeyHash(local).size());
  // Another project's working folder with the same first 200 key characters.
  const std::string neighbour = local.substr(0, 250) + "\\Anderes";
  const std::string neighbourKey = ClaudeProjectKey(neighbour);
  ASSERT_EQ(neighbourKey.substr(0, 201), claudeKey.substr(0, 201));
  ASSERT_NE(neighbourKey, claudeKey);
  const std::string otherBuildKey = claudeKey.substr(0, 200) + "-anders";

  pkg.Manifest.Sessions.clear();
  pkg.Manifest.Memories.clear();
  pkg.Entries.clear();
  AddSession("local_lang", "Langer Ordner", source, {{"tL", sourceKey, source, false, {}}}, {},
             Metadata("local_lang", source, R"("cliSessionId":"tL")"));
  pkg.Add("projects/" + sourceKey + "/tL.jsonl", Transcript("tL", source, "/", source));
  pkg.Write(packageFile);

  const std::string projects = target.ProjectsDir() + "\\";
  const std::string neighbourTranscript = projects + neighbourKey + "\\tN.jsonl";
  const std::string neighbourBytes = R"({"type":"user","cwd":")" + Escaped(neighbour) + "\"}\n";
  struct Row {
    const char* name;
    std::string ownFolder;  // a folder of this working folder before the import, or empty
    std::string expectedKey;
  };
  const Row rows[] = {
      {"only another project's folder shares the prefix", "", claudeKey},
      {"this folder's own under another build's suffix", otherBuildKey, otherBuildKey},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    wintest::RemoveTree(ziel);
    wintest::MakeFolder(account.Dir);
    PutFile(neighbourTranscript, neighbourBytes);
    if (!row.ownFolder.empty())
      PutFile(projects + row.ownFolder + "\\tOld.jsonl",
              R"({"type":"user","cwd":")" + Escaped(local) + "\"}\n");

    const auto package = TImportPackage::Open(packageFile);
    const TPathMapper mapper(Rules(), {.SourceWindows = false});
    const auto before = BuildImportPreview(*package, mapper, account);
    ASSERT_EQ(before.size(), 1u);
    EXPECT_EQ(before[0].NewCwd, local);
    EXPECT_FALSE(before[0].AlreadyPresent);
    EXPECT_TRUE(FindImportProblems(*package, {before[0].Session}, true, true).empty());

    const TImportResult result = Import({"local_lang"}, false);
    EXPECT_EQ(result.Imported, 1);
    const std::string written = projects + row.expectedKey + "\\tL.jsonl";
    ASSERT_TRUE(Exists(written));
    EXPECT_EQ(ReadTranscriptCwd(written), local);
    EXPECT_EQ(GetFile(neighbourTranscript), neighbourBytes);
    EXPECT_FALSE(Exists(projects + neighbourKey + "\\tL.jsonl"));

    const TSessionList scanned = ScanSessions(target);
    ASSERT_EQ(scanned.size(), 1u);
    ASSERT_EQ(scanned[0]->Transcripts.size(), 1u);
    EXPECT_EQ(scanned[0]->Transcripts[0].ProjectKey, row.expectedKey);
    EXPECT_EQ(ResolveProjectKey(local, target), row.expectedKey);
    for (const auto& after : BuildImportPreview(*package, mapper, account))
      EXPECT_TRUE(after.AlreadyPresent);
  }
}

// A large package's preview lists the account folder once and tests each folder once; its
// answers are still those of the tests the import decides by.
TEST_F(ImportTest, PreviewOfALargePackageAnswersAsTheImportDecides) {
  for (int i = 0; i < 40; ++i) {
    const std::string id = "local_x" + std::to_string(i);
    const std::string cwd = i % 2 ? kWebshop : "/Volumes/Daten/fehlt" + std::to_string(i % 5);
    AddSession(id, "Sitzung", cwd, {}, {}, Metadata(id, cwd, "\"x\": 1"));
  }
  pkg.Write(packageFile);
  wintest::MakeFolder(webshop);
  PutFile(account.Dir + "\\local_x1.json", "{}");
  PutFile(account.Dir + "\\LOCAL_X2.JSON", "{}");         // Windows ignores letter case
  wintest::MakeFolder(account.Dir + "\\local_x3.json");   // a folder is no session
  PutFile(account.Dir + "\\local_x4.json.mz-tmp", "{}");  // nor a temporary file
  const auto package = TImportPackage::Open(packageFile);
  const TPathMapper mapper(Rules(), {.SourceWindows = false});
  const auto rows = BuildImportPreview(*package, mapper, account);
  ASSERT_EQ(rows.size(), package->Manifest().Sessions.size());
  int present = 0;
  int existing = 0;
  for (const auto& row : rows) {
    EXPECT_EQ(row.AlreadyPresent, SessionPresent(account, *row.Session)) << row.Session->SessionId;
    EXPECT_EQ(row.CwdExists, IsFolder(row.NewCwd)) << row.NewCwd;
    present += row.AlreadyPresent;
    existing += row.CwdExists;
  }
  EXPECT_EQ(present, 2);
  EXPECT_GT(existing, 0);
  EXPECT_LT(existing, static_cast<int>(rows.size()));
  for (const auto& row : BuildImportPreview(*package, mapper, std::nullopt))
    EXPECT_FALSE(row.AlreadyPresent);
}

}  // namespace

namespace {

// Asked to stop while a session is written, the run finishes that session and stops before
// the next: the sessions before are complete, each as a whole run writes it, the replaced file
// is in the backup folder, the later sessions and the memory merge are left out.
TEST_F(ImportTest, StopFinishesTheSessionAndLeavesTheRest) {
  pkg.Write(packageFile);
  // The files of each session in ImportedTree, by a part of their paths.
  const std::map<std::string, std::vector<std::string>> filesOf = {
      {"local_aaa", {"local_aaa.json", webshopKey + "\\tA", "file-history\\tA\\"}},
      {"local_bbb", {"local_bbb.json", "tShared.jsonl"}},
      {"ccc", {"ccc.json", "tC.jsonl"}},
  };
  struct Row {
    const char* name;
    std::string stopAt;  // the progress text at which the stop is asked
    std::vector<std::string> done;
  };
  const Row rows[] = {
      {"asked during the first session", "1/3", {"local_aaa"}},
      {"asked during the second session", "2/3", {"local_aaa", "local_bbb"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    wintest::RemoveTree(ziel);
    wintest::MakeFolder(account.Dir);
    PutFile(account.Dir + "\\local_aaa.json", "{\"title\":\"lokal\"}");
    std::atomic<bool> stop = false;
    std::vector<std::string> texts;
    TJobProgress progress([&](const std::string& text) {
      texts.push_back(text);
      if (text.starts_with(row.stopAt)) stop = true;
    });
    progress.Stop = &stop;
    TImportResult result;
    {
      const auto package = TImportPackage::Open(packageFile);
      const TPathMapper mapper(Rules(), {.SourceWindows = package->Manifest().SourceWindows()});
      result =
          ImportSessions(*package, AllIds(), mapper, account,
                         {.Overwrite = true, .Memory = true, .History = true}, target, progress);
    }
    EXPECT_TRUE(result.Stopped);
    EXPECT_EQ(result.Chosen, 3);
    EXPECT_EQ(result.Imported, static_cast<std::int32_t>(row.done.size()));
    EXPECT_EQ(result.MemoryFiles + result.MemoryKept, 0) << "no memory merged after a stop";
    EXPECT_EQ(texts.size(), row.done.size());

    TTree expected;
    for (const auto& [path, bytes] : ImportedTree())
      for (const std::string& id : row.done)
        for (const std::string& part : filesOf.at(id))
          if (path.find(part) != std::string::npos) expected[path] = bytes;
    ASSERT_TRUE(result.BackupDir.starts_with(ziel + "\\")) << result.BackupDir;
    expected[result.BackupDir.substr(ziel.size() + 1) +
             "\\claude-code-sessions\\acc-1\\org-1\\local_aaa.json"] = "{\"title\":\"lokal\"}";
    const TTree written = ReadTree(ziel);
    EXPECT_EQ(written, importtest::WithNewRecords(expected, written));
  }
}

// The package bytes taken, of those of every entry the run reads: growing, ending at the total
// in a whole run.
TEST_F(ImportTest, ReportsThePackageBytesTakenOfTheTotal) {
  std::mt19937 random(11);
  std::string large(2 * 1024 * 1024 + 5, '\0');
  for (char& c : large) c = static_cast<char>(random());
  pkg.Add("projects/" + kWebshopKey + "/tA/tool-results/gross.bin", large);
  pkg.Write(packageFile);
  const auto package = TImportPackage::Open(packageFile);
  // Every entry once, but the transcript that two sessions share is read for each of them.
  std::uint64_t stored = package->StoredSize("projects/" + kBerichteKey + "/tShared.jsonl");
  for (const auto& [name, bytes] : pkg.Entries) stored += package->StoredSize(name);
  std::vector<std::pair<std::uint64_t, std::uint64_t>> reports;
  TJobProgress progress;
  progress.Bytes = [&](std::uint64_t done, std::uint64_t total) {
    reports.emplace_back(done, total);
  };
  const TPathMapper mapper(Rules(), {.SourceWindows = package->Manifest().SourceWindows()});
  const TImportResult result =
      ImportSessions(*package, AllIds(), mapper, account,
                     {.Overwrite = false, .Memory = true, .History = true}, target, progress);
  EXPECT_FALSE(result.Stopped);
  EXPECT_EQ(result.Imported, 3);
  ASSERT_GT(reports.size(), pkg.Entries.size());
  std::uint64_t last = 0;
  for (const auto& [done, total] : reports) {
    EXPECT_EQ(total, stored);
    EXPECT_GE(done, last);
    last = done;
  }
  EXPECT_EQ(last, stored);
}

// macOS spells "Büro" decomposed in the metadata, the transcripts and the project key; the rule
// typed here is composed. The session lands in the composed folder, under the key Claude takes
// for it here ("B-ro", not "Bu-ro"); a path that no rule maps keeps its decomposed bytes.
TEST(ImportDecomposed, MacFolderWithUmlautLandsInTheComposedFolderAndItsKey) {
  testsupport::TempDir temp;
  TLocations target;
  target.AppDir = temp.Str() + "\\AppData\\Claude";
  target.Home = temp.Str() + "\\Jürgen";
  target.ConfigDir = target.Home + "\\.claude";
  const TAccountDir account{"acc-1", "org-1", target.SessionsRoot() + "\\acc-1\\org-1", 0};
  wintest::MakeFolder(account.Dir);
  const std::string mark = "\xCC\x88";  // U+0308
  const std::string cwd = "/Users/demo/Bu" + mark + "ro";
  const std::string key = "-Users-demo-Bu-ro";
  const std::string elsewhere = "/Volumes/Bu" + mark + "ro";
  importtest::TPackage p;
  p.Manifest.Format = TManifest::kFormat;
  p.Manifest.Version = TManifest::kVersion;
  p.Manifest.SourceOS = "macos";
  p.Manifest.SourceHome = "/Users/demo";
  auto s = std::make_unique<TManifestSession>();
  s->SessionId = "local_bu";
  s->Title = "Büro";
  s->Cwd = cwd;
  s->Transcripts.push_back({"tB", key, cwd, true, {}});
  p.Manifest.Sessions.push_back(std::move(s));
  p.Add("sessions/local_bu.json",
        R"({"sessionId":"local_bu","cwd":")" + cwd + R"(","cliSessionId":"tB"})");
  p.Add("projects/" + key + "/tB.jsonl", R"({"type":"user","cwd":")" + cwd + R"(/A)" + mark +
                                             R"(rger","sessionId":"tB","other":")" + elsewhere +
                                             "\"}\n");
  const std::string packageFile = temp.Str() + "\\paket.zip";
  p.Write(packageFile);

  const std::string buero = target.Home + "\\Büro";
  wintest::MakeFolder(buero);
  const auto package = TImportPackage::Open(packageFile);
  const TPathMapper mapper({TPathRule::Create("/Users/demo/Büro", buero)},
                           {.SourceWindows = false});
  const TImportResult result = ImportSessions(*package, {"local_bu"}, mapper, account, {}, target,
                                              [](const std::string&) {});
  EXPECT_EQ(result.Imported, 1);
  const std::string localKey = ProjectKeyFor(buero);
  EXPECT_TRUE(localKey.ends_with("-B-ro")) << localKey;
  EXPECT_EQ(GetFile(target.ProjectsDir() + "\\" + localKey + "\\tB.jsonl"),
            R"({"type":"user","cwd":")" + Escaped(buero + "\\Ärger") +
                R"(","sessionId":"tB","other":")" + elsewhere + "\"}\n");
  EXPECT_EQ(GetFile(account.Dir + "\\local_bu.json"),
            R"({"sessionId":"local_bu","cwd":")" + Escaped(buero) + R"(","cliSessionId":"tB"})");
  const TSessionList scanned = ScanSessions(target);
  ASSERT_EQ(scanned.size(), 1u);
  EXPECT_EQ(scanned[0]->Cwd, buero);
  ASSERT_EQ(scanned[0]->Transcripts.size(), 1u);
  EXPECT_EQ(scanned[0]->Transcripts[0].ProjectKey, localKey);
}

}  // namespace

namespace {

// Claude Code reads a repository's memory under the key of its root, also in the repository's
// worktrees and subfolders. The package names that memory for such a transcript; the import
// merges it under the key of the mapped root, and an old package, which names none, imports as
// before. The import check looks at the names of that memory too.
TEST_F(ImportTest, RepositoryMemoryGoesToTheMappedRoot) {
  const std::string repo = "/Users/demo/Code/app";
  const std::string repoKey = "-Users-demo-Code-app";
  const std::string worktree = repo + "/.claude/worktrees/sturm";
  const std::string sub = repo + "/src";
  const std::string localRepoKey = ProjectKeyFor(target.Home + "\\Code\\app");
  const std::string rootMemory = target.ProjectsDir() + "\\" + localRepoKey + "\\memory\\MEMORY.md";
  const auto build = [&](bool namesRoot, const std::string& extra) {
    pkg.Manifest.Sessions.clear();
    pkg.Manifest.Memories.clear();
    pkg.Entries.clear();
    for (const auto& [id, cwd] : {std::pair{"wt", worktree}, std::pair{"sub", sub}}) {
      const std::string key = ProjectKeyFor(cwd);
      const std::string cli = std::string("t") + id;
      AddSession(id, id, cwd, {{cli, key, cwd, false, namesRoot ? repoKey : ""}}, {},
                 Metadata(id, cwd, R"("cliSessionId":")" + cli + "\""));
      pkg.Add("projects/" + key + "/" + cli + ".jsonl", Transcript(cli, cwd, "/", cwd));
    }
    pkg.Add("projects/" + repoKey + "/memory/MEMORY.md", "# app\n");
    if (!extra.empty()) pkg.Add("projects/" + repoKey + "/memory/" + extra, "x");
    pkg.Manifest.Memories = {{repoKey, repo}};
    pkg.Write(packageFile);
  };
  struct Row {
    const char* name;
    bool namesRoot;
    std::vector<std::string> ids;
    bool memory;
    std::int32_t memoryFiles;
  };
  const Row rows[] = {
      {"a worktree session", true, {"wt"}, true, 1},
      {"a session in a subfolder", true, {"sub"}, true, 1},
      {"both", true, {"wt", "sub"}, true, 1},
      {"without memory", true, {"wt"}, false, 0},
      {"an old package", false, {"wt", "sub"}, true, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    wintest::RemoveTree(ziel);
    wintest::MakeFolder(account.Dir);
    build(row.namesRoot, "");
    const TImportResult result = Import(row.ids, false, row.memory);
    EXPECT_EQ(result.Imported, static_cast<std::int32_t>(row.ids.size()));
    EXPECT_EQ(result.MemoryFiles, row.memoryFiles);
    EXPECT_EQ(Exists(rootMemory), row.memoryFiles > 0);
    if (row.memoryFiles > 0) {
      EXPECT_EQ(GetFile(rootMemory), "# app\n");
    }
  }

  // A hostile name in that memory refuses the run, and the dry run says so.
  wintest::RemoveTree(ziel);
  wintest::MakeFolder(account.Dir);
  build(true, "./x.md");
  const std::string refused =
      "Ungültiger Eintrag in der ZIP-Datei: projects/" + repoKey + "/memory/./x.md";
  EXPECT_THROW_MSG(Import({"wt"}, false), TError, refused);
  EXPECT_FALSE(Exists(target.ProjectsDir()));
  const auto package = TImportPackage::Open(packageFile);
  std::vector<const TManifestSession*> sessions = {package->Manifest().Sessions[0].get()};
  EXPECT_EQ(FindImportProblems(*package, sessions, true, true), std::vector<std::string>{refused});
}

}  // namespace
