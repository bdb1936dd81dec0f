// The export writer on real folder trees under Wine: which entries a package holds and in
// which order, the manifest byte for byte, the progress texts, and what a failed run leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <regex>

#include "base/error.h"
#include "base/progress.h"
#include "base/zip_read.h"
#include "paths/project_key.h"
#include "storage/export/export.h"
#include "storage/files/file_stream.h"
#include "storage/local/catalogue.h"
#include "storage/local/locations.h"
#include "storage/package/manifest.h"
#include "storage/package/package_reader.h"
#include "system/handle_win.h"
#include "tests/storage/win_util.h"
#include "tests/support/test_helpers.h"

namespace {

using wintest::PutFile;

using TEntries = std::vector<std::pair<std::string, std::string>>;  // name, content

std::string JsonText(const std::string& s) {
  std::string out;
  for (const char c : s) out += c == '\\' ? std::string("\\\\") : std::string(1, c);
  return out;
}

std::string CrLf(const std::string& lf) {
  std::string out;
  for (const char c : lf) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

std::string TranscriptWithCwd(const std::string& cwdJson) {
  return R"({"type":"summary","summary":"x"})"
         "\n"
         R"({"type":"user","cwd":")" +
         cwdJson +
         R"(","message":{"content":"Gr\u00fc\u00dfe"}})"
         "\n";
}

// Claude's trees below a folder whose name has an umlaut, as a German user's profile may.
class ExportFixture : public ::testing::Test {
protected:
  void SetUp() override {
    root = temp.Str() + "\\Übertragung";
    loc.AppDir = root + "\\app";
    loc.ConfigDir = root + "\\home\\.claude";
    loc.Home = root + "\\home";
    zipName = root + "\\Claude-Sitzungen.zip";
    wintest::MakeFolder(root);
  }
  void TearDown() override { wintest::RemoveTree(root); }

  void Meta(const std::string& accountOrg, const std::string& id, const std::string& json) {
    PutFile(loc.SessionsRoot() + "\\" + accountOrg + "\\local_" + id + ".json", json);
  }
  std::string ProjectFile(const std::string& key, const std::string& relative,
                          const std::string& bytes) {
    const std::string path = loc.ProjectsDir() + "\\" + key + "\\" + relative;
    PutFile(path, bytes);
    return path;
  }
  std::string HistoryFile(const std::string& id, const std::string& name,
                          const std::string& bytes) {
    const std::string path = loc.FileHistoryDir() + "\\" + id + "\\" + name;
    PutFile(path, bytes);
    return path;
  }

  // The demo of this test: four sessions over three projects, with a shared transcript, a
  // companion folder, file history, memory, and each rule of the project path.
  void Demo() {
    const std::string berichte = "C--Users-demo-Berichte-2025";
    Meta("konto-1\\org-1", "maerz",
         R"({"sessionId":"local_maerz","title":"Ums\u00e4tze \"M\u00e4rz\" pr\u00fcfen",)"
         R"("cwd":"C:\\Users\\demo\\Berichte 2025","lastActivityAt":1760000000000,)"
         R"("cliSessionId":"t-maerz","priorCliSessionIds":["t-alt"]})");
    Meta(
        "konto-1\\org-1", "april",
        R"({"sessionId":"local_april","title":"Bericht April","cwd":"C:\\Users\\demo\\Berichte 2025",)"
        R"("createdAt":1759000000000,"isArchived":true,"cliSessionId":"t-april",)"
        R"("priorCliSessionIds":["t-maerz"]})");
    Meta("konto-2\\org-2", "leer", R"({"sessionId":"local_leer","title":"Ohne Verlauf"})");
    Meta(
        "konto-2\\org-2", "steuer",
        R"({"sessionId":"local_steuer","title":"Steuer 2024","cwd":"/Users/demo/Documents/Steuer 2024",)"
        R"("lastActivityAt":1750000000000,"cliSessionId":"t-steuer","priorCliSessionIds":["t-notiz"]})");

    // Recorded with a hyphen: the same project key as the session's folder, so it stays.
    ProjectFile(berichte, "t-maerz.jsonl", TranscriptWithCwd(R"(C:\\Users\\demo\\Berichte-2025)"));
    ProjectFile(berichte, "t-maerz\\zeta.txt", "Werkzeugausgabe\n");
    const std::string hidden = ProjectFile(berichte, "t-maerz\\alpha\\.versteckt", "verborgen");
    ::SetFileAttributesW(wintest::Long(hidden).c_str(),
                         FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    wintest::MakeFolder(loc.ProjectsDir() + "\\" + berichte + "\\t-maerz\\leer");
    HistoryFile("t-maerz", "abc@v1", "# Stand 1\n");
    // No cwd recorded: the session's folder.
    ProjectFile(berichte, "t-alt.jsonl",
                R"({"type":"summary","summary":"alt"})"
                "\n");
    // Recorded elsewhere, but the session's folder names the project: the session's folder.
    ProjectFile(berichte, "t-april.jsonl", TranscriptWithCwd(R"(D:\\Umgezogen\\Berichte)"));
    ProjectFile(berichte, "memory\\MEMORY.md", "# Berichte\n- Zahlen in Tausend\n");

    // Neither folder names the project: the recorded one stays. Its file history is empty,
    // and its project has no memory.
    ProjectFile("Projekt-X", "t-steuer.jsonl", TranscriptWithCwd("/Volumes/Daten/Steuer"));
    wintest::MakeFolder(loc.FileHistoryDir() + "\\t-steuer");
    ProjectFile("a-notizen", "t-notiz.jsonl", TranscriptWithCwd(R"(C:\\Notizen)"));
    ProjectFile("a-notizen", "memory\\notiz.md", "Notiz\n");
  }

  // The scanned sessions in the order of the ids.
  std::vector<const TLocalSession*> Choose(const std::vector<std::string>& ids) {
    sessions = ScanSessions(loc);
    std::vector<const TLocalSession*> chosen;
    for (const auto& id : ids)
      for (const auto& s : sessions)
        if (s->SessionId == id) chosen.push_back(s.get());
    EXPECT_EQ(chosen.size(), ids.size());
    return chosen;
  }

  std::vector<std::string> Export(const std::vector<const TLocalSession*>& chosen,
                                  bool memory = true, bool history = true) {
    std::vector<std::string> texts;
    ExportSessions(chosen, {.Memory = memory, .History = history}, loc, zipName,
                   [&](const std::string& t) { texts.push_back(t); });
    return texts;
  }

  // Every entry with its content, read with the project's reader (CRC-checked), after
  // checking the properties every entry must have.
  TEntries ReadPackage() {
    TFileInputStream file(zipName);
    zip::TZipReader reader(file);
    TEntries entries;
    for (std::size_t i = 0; i < reader.Entries().size(); ++i) {
      const zip::TEntry& e = reader.Entries()[i];
      EXPECT_EQ(e.Flags, 0x800) << e.Name;
      EXPECT_EQ(e.Method, 8) << e.Name;
      entries.emplace_back(e.Name, reader.ReadEntry(i));
    }
    return entries;
  }

  static std::vector<std::string> Names(const TEntries& entries) {
    std::vector<std::string> names;
    for (const auto& [name, content] : entries) names.push_back(name);
    return names;
  }

  // The manifest with its time stamp replaced by "*", after checking the stamp's form.
  static std::string ManifestWithoutTime(const TEntries& entries) {
    EXPECT_FALSE(entries.empty());
    if (entries.empty()) return {};
    EXPECT_EQ(entries.back().first, "manifest.json");
    const std::regex stamp(R"("createdAt": "\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z")");
    EXPECT_TRUE(std::regex_search(entries.back().second, stamp));
    return std::regex_replace(entries.back().second, stamp, R"("createdAt": "*")");
  }

  std::string Header() const {
    return "{\n"
           "  \"format\": \"claude-mappenzug\",\n"
           "  \"version\": 1,\n"
           "  \"createdAt\": \"*\",\n"
           "  \"createdBy\": \"Mappenzug Windows 1.0\",\n"
           "  \"sourceOS\": \"windows\",\n"
           "  \"sourceHome\": \"" +
           JsonText(loc.Home) + "\",\n" + "  \"sourceConfigDir\": \"" + JsonText(loc.ConfigDir) +
           "\",\n";
  }

  testsupport::TempDir temp;
  std::string root;
  TLocations loc;
  std::string zipName;
  TSessionList sessions;
};

const char* const kBerichte = "projects/C--Users-demo-Berichte-2025";

// Regression: files whose names the reader refuses went into the package, the export reported
// success, and the package did not open. Now the export refuses before anything is written,
// naming the file.
TEST_F(ExportFixture, NamesTheReaderRefusesStopTheExportFirst) {
  struct Row {
    const char* name;
    std::string relative;  // below the project folder
    std::string refused;   // the name to rename
  };
  const Row rows[] = {
      {"memory file", "memory\\notes..md", "notes..md"},
      {"companion file", "t1\\a..b.txt", "a..b.txt"},
      {"companion subfolder", "t1\\v..2\\x.json", "v..2"},
  };
  for (const auto& row : rows) {
    wintest::RemoveTree(root);
    wintest::MakeFolder(root);
    Meta("k\\o", "s", R"({"sessionId":"local_s","title":"S","cwd":"C:\\p","cliSessionId":"t1"})");
    ProjectFile("p", "t1.jsonl", TranscriptWithCwd(R"(C:\\p)"));
    const std::string file = ProjectFile("p", row.relative, "x");
    PutFile(zipName, "das Paket von gestern");
    EXPECT_EQ(testsupport::MessageOf([&] { Export(Choose({"local_s"})); }),
              UnexportableNameText(file, row.refused))
        << row.name;
    EXPECT_EQ(wintest::GetFile(zipName), "das Paket von gestern") << row.name;
    EXPECT_FALSE(wintest::Exists(zipName + ".mz-tmp")) << row.name;
  }
  // File history: refused the same way.
  wintest::RemoveTree(loc.ProjectsDir() + "\\p\\t1");
  const std::string history = HistoryFile("t1", "c..d@v1", "x");
  EXPECT_EQ(testsupport::MessageOf([&] { Export(Choose({"local_s"})); }),
            UnexportableNameText(history, "c..d@v1"));
  EXPECT_TRUE(
      UnexportableNameText("C:\\x\\a..b", "a..b")
          .starts_with("C:\\x\\a..b kann nicht exportiert werden: Der Name „a..b“ enthält „..“"));
}

// A name for a file or folder that Windows allows, drawn from the characters that make names
// unusual: blanks inside, several dots, umlauts, symbols, characters outside the BMP.
std::string UnusualName(std::mt19937& random) {
  static const std::vector<std::string> pieces = {
      "a", "Z", "7", " ", ".", "-", "_", "#", "%", "&", "'", "(", ")", "[",    "]", "{",        "}",
      "@", "!", "~", "+", ",", ";", "=", "ä", "Ö", "ß", "é", "€", "…", "日本", "😀", "e\xCC\x81"};
  std::string name;
  const int length = std::uniform_int_distribution<int>(1, 6)(random);
  for (int i = 0; i < length; ++i)
    name += pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(random)];
  // Windows drops trailing dots and blanks; such a name would not be the one created.
  while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
  return name.empty() ? "x" : name;
}

// Every package the export writes from such a tree opens with the reader's checks and gives
// back every file; a tree whose names the reader would refuse is refused before writing.
TEST_F(ExportFixture, UnusualNamesOpenAndReadBack) {
  std::mt19937 random(20261216);
  for (int round = 0; round < 25; ++round) {
    wintest::RemoveTree(root);
    wintest::MakeFolder(root);
    Meta("k\\o", "s", R"({"sessionId":"local_s","title":"S","cwd":"C:\\p","cliSessionId":"t1"})");
    std::map<std::string, std::string> files;  // entry name to content
    files["projects/p/t1.jsonl"] = TranscriptWithCwd(R"(C:\\p)");
    ProjectFile("p", "t1.jsonl", files["projects/p/t1.jsonl"]);
    bool refused = false;
    for (int i = 0; i < 6; ++i) {
      const std::string folder = i % 2 ? UnusualName(random) + "\\" : "";
      const std::string name = UnusualName(random);
      const std::string relative = (i < 3 ? "t1\\" : "memory\\") + folder + name;
      std::string entry = "projects/p/" + relative;
      std::replace(entry.begin(), entry.end(), '\\', '/');
      const std::string content = "Inhalt " + std::to_string(round) + "/" + std::to_string(i);
      ProjectFile("p", relative, content);
      files[entry] = content;
      refused = refused || entry.find("..") != std::string::npos;
    }
    std::remove(zipName.c_str());
    try {
      Export(Choose({"local_s"}));
      EXPECT_FALSE(refused) << "round " << round << ": a name with \"..\" was exported";
    } catch (const TError& e) {
      EXPECT_TRUE(refused) << "round " << round << ": " << e.what();
      EXPECT_NE(std::string(e.what()).find("kann nicht exportiert werden"), std::string::npos);
      EXPECT_FALSE(wintest::Exists(zipName)) << round;
      continue;
    }
    const auto package = TImportPackage::Open(zipName);
    for (const auto& [entry, content] : files) {
      ASSERT_TRUE(package->HasEntry(entry)) << "round " << round << ": " << entry;
      EXPECT_EQ(package->ReadEntry(entry), content) << entry;
    }
  }
}

// Regression: the package was created and renamed by its plain path while every other file
// goes to the system in the long-path form: beyond 260 characters that fails on Windows, and
// the plain form lets the system alter the name (a trailing dot is dropped). Now the package
// is written under exactly the name given, at any depth.
TEST_F(ExportFixture, PackagePathInLongForm) {
  Demo();
  std::string deep = root;
  while (deep.size() <= 300) deep += "\\Ordner mit langem Namen";
  wintest::MakeFolder(deep);
  for (const std::string& name : {deep + "\\Paket.zip", root + "\\Paket.zip."}) {
    zipName = name;
    Export(Choose({"local_leer"}));
    EXPECT_TRUE(wintest::Exists(name)) << name;
  }
  EXPECT_FALSE(wintest::Exists(root + "\\Paket.zip"));
}

// Regression: an empty choice wrote a package without sessions and reported success.
TEST_F(ExportFixture, EmptyChoiceWritesNothing) {
  PutFile(zipName, "das Paket von gestern");
  EXPECT_EQ(testsupport::MessageOf([&] { Export({}); }),
            "Keine Sitzung ausgewählt, es wurde nichts exportiert.");
  EXPECT_EQ(wintest::GetFile(zipName), "das Paket von gestern");
  EXPECT_FALSE(wintest::Exists(zipName + ".mz-tmp"));
}

TEST_F(ExportFixture, EntriesInOrderWithTheirContent) {
  Demo();
  const auto chosen = Choose({"local_maerz", "local_april", "local_leer", "local_steuer"});
  const auto texts = Export(chosen);
  EXPECT_EQ(texts, (std::vector<std::string>{"1/4: Umsätze \"März\" prüfen", "2/4: Bericht April",
                                             "3/4: Ohne Verlauf", "4/4: Steuer 2024",
                                             "ZIP wird geschrieben …"}));

  const TEntries entries = ReadPackage();
  const std::string b = kBerichte;
  // Per session its metadata, then per transcript the transcript, its companion folder (files
  // before subfolders; empty folders leave nothing) and its file history; the shared
  // transcript and its file history once; memory in key order; the manifest.
  EXPECT_EQ(Names(entries), (std::vector<std::string>{
                                "sessions/local_maerz.json",
                                b + "/t-maerz.jsonl",
                                b + "/t-maerz/zeta.txt",
                                b + "/t-maerz/alpha/.versteckt",
                                "file-history/t-maerz/abc@v1",
                                b + "/t-alt.jsonl",
                                "sessions/local_april.json",
                                b + "/t-april.jsonl",
                                "sessions/local_leer.json",
                                "sessions/local_steuer.json",
                                "projects/Projekt-X/t-steuer.jsonl",
                                "projects/a-notizen/t-notiz.jsonl",
                                b + "/memory/MEMORY.md",
                                "projects/a-notizen/memory/notiz.md",
                                "manifest.json",
                            }));
  // Every entry but the manifest is its source file byte for byte.
  const std::map<std::string, std::string> sources = {
      {"sessions/local_maerz.json", chosen[0]->MetaFile},
      {b + "/t-maerz.jsonl", chosen[0]->Transcripts[0].FileName},
      {b + "/t-maerz/zeta.txt", chosen[0]->Transcripts[0].Folder + "\\zeta.txt"},
      {b + "/t-maerz/alpha/.versteckt", chosen[0]->Transcripts[0].Folder + "\\alpha\\.versteckt"},
      {"file-history/t-maerz/abc@v1", loc.FileHistoryDir() + "\\t-maerz\\abc@v1"},
      {b + "/memory/MEMORY.md",
       loc.ProjectsDir() + "\\C--Users-demo-Berichte-2025\\memory\\MEMORY.md"},
      {"sessions/local_leer.json", chosen[2]->MetaFile},
  };
  for (const auto& [name, content] : entries) {
    if (const auto source = sources.find(name); source != sources.end()) {
      EXPECT_EQ(content, wintest::GetFile(source->second)) << name;
    }
  }
  // Regression: the shared file history, packed twice, made a package the reader refused; both
  // sessions still name it.
  const auto package = TImportPackage::Open(zipName);
  for (const char* id : {"local_maerz", "local_april"}) {
    const auto& sessions = package->Manifest().Sessions;
    const auto session = std::find_if(sessions.begin(), sessions.end(),
                                      [&](const auto& s) { return s->SessionId == id; });
    ASSERT_NE(session, sessions.end());
    EXPECT_EQ((*session)->FileHistory, std::vector<std::string>{"t-maerz"}) << id;
  }
}

TEST_F(ExportFixture, ManifestDescribesThePackage) {
  Demo();
  Export(Choose({"local_maerz", "local_april", "local_leer", "local_steuer"}));
  const std::string expected = Header() + R"(  "sessions": [
    {
      "sessionId": "local_maerz",
      "accountId": "konto-1",
      "orgId": "org-1",
      "title": "Umsätze \"März\" prüfen",
      "cwd": "C:\\Users\\demo\\Berichte 2025",
      "lastActivityAt": 1760000000000,
      "isArchived": false,
      "transcripts": [
        {
          "cliSessionId": "t-maerz",
          "projectKey": "C--Users-demo-Berichte-2025",
          "projectPath": "C:\\Users\\demo\\Berichte-2025",
          "hasFolder": true
        },
        {
          "cliSessionId": "t-alt",
          "projectKey": "C--Users-demo-Berichte-2025",
          "projectPath": "C:\\Users\\demo\\Berichte 2025",
          "hasFolder": false
        }
      ],
      "fileHistory": [
        "t-maerz"
      ]
    },
    {
      "sessionId": "local_april",
      "accountId": "konto-1",
      "orgId": "org-1",
      "title": "Bericht April",
      "cwd": "C:\\Users\\demo\\Berichte 2025",
      "lastActivityAt": 1759000000000,
      "isArchived": true,
      "transcripts": [
        {
          "cliSessionId": "t-april",
          "projectKey": "C--Users-demo-Berichte-2025",
          "projectPath": "C:\\Users\\demo\\Berichte 2025",
          "hasFolder": false
        },
        {
          "cliSessionId": "t-maerz",
          "projectKey": "C--Users-demo-Berichte-2025",
          "projectPath": "C:\\Users\\demo\\Berichte-2025",
          "hasFolder": true
        }
      ],
      "fileHistory": [
        "t-maerz"
      ]
    },
    {
      "sessionId": "local_leer",
      "accountId": "konto-2",
      "orgId": "org-2",
      "title": "Ohne Verlauf",
      "cwd": "",
      "isArchived": false,
      "transcripts": [
      ],
      "fileHistory": [
      ]
    },
    {
      "sessionId": "local_steuer",
      "accountId": "konto-2",
      "orgId": "org-2",
      "title": "Steuer 2024",
      "cwd": "/Users/demo/Documents/Steuer 2024",
      "lastActivityAt": 1750000000000,
      "isArchived": false,
      "transcripts": [
        {
          "cliSessionId": "t-steuer",
          "projectKey": "Projekt-X",
          "projectPath": "/Volumes/Daten/Steuer",
          "hasFolder": false
        },
        {
          "cliSessionId": "t-notiz",
          "projectKey": "a-notizen",
          "projectPath": "C:\\Notizen",
          "hasFolder": false
        }
      ],
      "fileHistory": [
        "t-steuer"
      ]
    }
  ],
  "memories": [
    {
      "projectKey": "C--Users-demo-Berichte-2025",
      "projectPath": "C:\\Users\\demo\\Berichte-2025"
    },
    {
      "projectKey": "a-notizen",
      "projectPath": "C:\\Notizen"
    }
  ]
})";
  EXPECT_EQ(ManifestWithoutTime(ReadPackage()), CrLf(expected));
}

// Claude Code keeps a repository's memory under the key of its root, which its worktrees and
// subfolders share. Regression: only the transcript's own project's memory went into the
// package, so a worktree session arrived without what the assistant knew of its repository.
TEST_F(ExportFixture, MemoryOfTheRepositoryRoot) {
  const std::string repo = root + "\\Code\\App";
  const std::string worktree = repo + "\\.claude\\worktrees\\sturm";
  const std::string sub = repo + "\\src";
  const std::string free = root + "\\Notizen";
  wintest::MakeFolder(repo + "\\.git\\worktrees\\sturm");
  wintest::MakeFolder(sub);
  PutFile(repo + "\\.git\\worktrees\\sturm\\commondir", "../..\n");
  std::string slashed = repo;
  std::replace(slashed.begin(), slashed.end(), '\\', '/');
  PutFile(worktree + "\\.git", "gitdir: " + slashed + "/.git/worktrees/sturm\n");
  const struct {
    const char* id;
    std::string cwd;
  } sessionRows[] = {{"sturm", worktree}, {"sub", sub}, {"frei", free}};
  for (const auto& row : sessionRows) {
    Meta("konto-1\\org-1", row.id,
         std::string(R"({"sessionId":"local_)") + row.id + R"(","title":")" + row.id +
             R"(","cwd":")" + JsonText(row.cwd) + R"(","cliSessionId":"t-)" + row.id + "\"}");
    ProjectFile(ClaudeProjectKey(row.cwd), std::string("t-") + row.id + ".jsonl",
                TranscriptWithCwd(JsonText(row.cwd)));
  }
  const std::string repoKey = ClaudeProjectKey(repo);
  const std::string freeKey = ClaudeProjectKey(free);
  ProjectFile(repoKey, "memory\\MEMORY.md", "# App\n");
  ProjectFile(freeKey, "memory\\notiz.md", "Notiz\n");
  // Memory under a worktree's own key, which Claude does not read, still goes as before.
  ProjectFile(ClaudeProjectKey(worktree), "memory\\alt.md", "alt\n");

  struct Row {
    const char* name;
    bool memory;
    std::vector<std::string> memoryKeys;  // of the transcripts sturm, sub, frei
    std::vector<std::pair<std::string, std::string>> projects;
  };
  const Row rows[] = {
      {"with memory",
       true,
       {repoKey, repoKey, ""},
       {{repoKey, repo}, {freeKey, free}, {ClaudeProjectKey(worktree), worktree}}},
      {"without memory", false, {"", "", ""}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Export(Choose({"local_sturm", "local_sub", "local_frei"}), row.memory, false);
    const TEntries entries = ReadPackage();
    const auto manifest = TManifest::Parse(entries.back().second);
    std::vector<std::string> memoryKeys;
    for (const auto& s : manifest->Sessions)
      memoryKeys.push_back(s->Transcripts[0].MemoryProjectKey);
    EXPECT_EQ(memoryKeys, row.memoryKeys);
    std::vector<std::pair<std::string, std::string>> projects;
    for (const auto& m : manifest->Memories) projects.emplace_back(m.ProjectKey, m.ProjectPath);
    auto expected = row.projects;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(projects, expected);
    const auto repoMemory = std::count_if(entries.begin(), entries.end(), [&](const auto& e) {
      return e.first == "projects/" + repoKey + "/memory/MEMORY.md";
    });
    EXPECT_EQ(repoMemory, row.memory ? 1 : 0);
  }
}

TEST_F(ExportFixture, WithoutMemoryAndHistory) {
  Demo();
  Export(Choose({"local_april", "local_steuer"}), false, false);
  const TEntries entries = ReadPackage();
  const std::string b = kBerichte;
  EXPECT_EQ(Names(entries), (std::vector<std::string>{
                                "sessions/local_april.json",
                                b + "/t-april.jsonl",
                                b + "/t-maerz.jsonl",
                                b + "/t-maerz/zeta.txt",
                                b + "/t-maerz/alpha/.versteckt",
                                "sessions/local_steuer.json",
                                "projects/Projekt-X/t-steuer.jsonl",
                                "projects/a-notizen/t-notiz.jsonl",
                                "manifest.json",
                            }));
  const std::string manifest = ManifestWithoutTime(entries);
  EXPECT_EQ(manifest.find("\"fileHistory\": [\r\n        \""), std::string::npos) << manifest;
  EXPECT_TRUE(manifest.ends_with("\"memories\": [\r\n  ]\r\n}")) << manifest;
}

// The manifest's time is UTC and the entries' times are local (the tests run in Berlin, so
// the two differ by one or two hours).
TEST_F(ExportFixture, TimesOfManifestAndEntries) {
  SYSTEMTIME utcBefore, localBefore;
  ::GetSystemTime(&utcBefore);
  ::GetLocalTime(&localBefore);
  Demo();
  Export(Choose({"local_leer"}));
  TFileInputStream file(zipName);
  zip::TZipReader reader(file);
  const std::size_t last = reader.Entries().size() - 1;
  const std::string manifest = reader.ReadEntry(last);
  const std::size_t at = manifest.find("\"createdAt\": \"") + 14;
  const int hour = std::stoi(manifest.substr(at + 11, 2));
  const int minute = std::stoi(manifest.substr(at + 14, 2));
  const int dosHour = static_cast<int>((reader.Entries()[last].DosTime >> 11) & 31);
  const int dosMinute = static_cast<int>((reader.Entries()[last].DosTime >> 5) & 63);
  const auto minutesApart = [](int h1, int m1, int h2, int m2) {
    const int d = ((h1 * 60 + m1) - (h2 * 60 + m2) + 24 * 60) % (24 * 60);
    return std::min(d, 24 * 60 - d);
  };
  EXPECT_LE(minutesApart(hour, minute, utcBefore.wHour, utcBefore.wMinute), 2) << manifest;
  EXPECT_LE(minutesApart(dosHour, dosMinute, localBefore.wHour, localBefore.wMinute), 2);
  EXPECT_GE(
      minutesApart(localBefore.wHour, localBefore.wMinute, utcBefore.wHour, utcBefore.wMinute), 58)
      << "the test needs a time zone away from UTC";
}

// Claude keeps transcripts open for writing while the user exports; the export reads them
// anyway. A file that another program holds without sharing fails the export.
TEST_F(ExportFixture, SourcesOpenInOtherPrograms) {
  Demo();
  const auto chosen = Choose({"local_april"});
  const std::string transcript = chosen[0]->Transcripts[0].FileName;
  {
    TFileHandle writer(::CreateFileW(wintest::Long(transcript).c_str(), GENERIC_WRITE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                     nullptr));
    ASSERT_TRUE(writer.Valid());
    Export(chosen);
    EXPECT_EQ(ReadPackage()[1].second, wintest::GetFile(transcript));
  }
  TFileHandle locker(::CreateFileW(wintest::Long(transcript).c_str(), GENERIC_READ, 0, nullptr,
                                   OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(locker.Valid());
  EXPECT_THROW_MSG(Export(chosen), TError,
                   "Datei " + transcript + " kann nicht geöffnet werden: " +
                       wintest::SystemText(ERROR_SHARING_VIOLATION));
}

// A failed run keeps an earlier file of the chosen name and leaves no temporary file; a
// successful one replaces it. (Regression: the package used to be written in place, so a
// failure destroyed the earlier file and left a broken package under the chosen name.)
TEST_F(ExportFixture, FailureKeepsTheEarlierFile) {
  Demo();
  const auto chosen = Choose({"local_maerz", "local_april"});
  PutFile(zipName, "das Paket von gestern");
  ::DeleteFileW(wintest::Long(chosen[1]->MetaFile).c_str());  // gone since the scan

  struct Row {
    const char* name;
    std::string zipName;
    std::string message;
  };
  const Row rows[] = {
      {"source gone", zipName,
       "Datei " + chosen[1]->MetaFile +
           " kann nicht geöffnet werden: " + wintest::SystemText(ERROR_FILE_NOT_FOUND)},
      // Regression: the message named the temporary file, which the user never chose.
      {"target folder missing", root + "\\fehlt\\Paket.zip",
       "Datei " + root + "\\fehlt\\Paket.zip kann nicht angelegt werden: " +
           wintest::SystemText(ERROR_PATH_NOT_FOUND)},
  };
  for (const auto& row : rows) {
    std::vector<std::string> texts;
    EXPECT_THROW_MSG(ExportSessions(chosen, {}, loc, row.zipName,
                                    [&](const std::string& t) { texts.push_back(t); }),
                     TError, row.message)
        << row.name;
    EXPECT_FALSE(wintest::Exists(row.zipName + ".mz-tmp")) << row.name;
  }
  EXPECT_EQ(wintest::GetFile(zipName), "das Paket von gestern");

  Export(Choose({"local_maerz"}));
  EXPECT_EQ(Names(ReadPackage()).front(), "sessions/local_maerz.json");
  EXPECT_FALSE(wintest::Exists(zipName + ".mz-tmp"));
}

// An earlier package that cannot be replaced stops the export before anything is written, with
// the reason: open in the import (whose reader allows reading only), open in any program (a
// rename never replaces an open file), or read-only. (Regression: the whole package was
// written, and the final rename failed.)
TEST_F(ExportFixture, TargetThatCannotBeReplacedFailsAtOnce) {
  Demo();
  const auto chosen = Choose({"local_maerz", "local_april"});
  Export(chosen);
  const std::string earlier = wintest::GetFile(zipName);
  const auto expectRefused = [&](DWORD code) {
    std::vector<std::string> texts;
    TJobProgress progress([&](const std::string& text) { texts.push_back(text); });
    bool touched = false;
    progress.Bytes = [&](std::uint64_t, std::uint64_t) { touched = true; };
    EXPECT_THROW_MSG(
        ExportSessions(chosen, {}, loc, zipName, progress), TError,
        "Datei " + zipName + " kann nicht ersetzt werden: " + wintest::SystemText(code));
    EXPECT_EQ(texts, std::vector<std::string>{}) << "refused before the first session";
    EXPECT_FALSE(touched);
    EXPECT_FALSE(wintest::Exists(zipName + ".mz-tmp"));
    EXPECT_EQ(wintest::GetFile(zipName), earlier);
  };
  {
    SCOPED_TRACE("open in the import");
    const auto open = TImportPackage::Open(zipName);
    expectRefused(ERROR_SHARING_VIOLATION);
  }
  {
    SCOPED_TRACE("open in a program that shares everything");
    TFileInputStream open(zipName);
    expectRefused(ERROR_SHARING_VIOLATION);
  }
  {
    SCOPED_TRACE("read-only");
    ASSERT_TRUE(::SetFileAttributesW(wintest::Long(zipName).c_str(), FILE_ATTRIBUTE_READONLY));
    expectRefused(ERROR_ACCESS_DENIED);
    ASSERT_TRUE(::SetFileAttributesW(wintest::Long(zipName).c_str(), FILE_ATTRIBUTE_NORMAL));
  }
  Export(Choose({"local_maerz"}));
  EXPECT_EQ(Names(ReadPackage()).front(), "sessions/local_maerz.json");
}

// A file of several blocks for the byte counts, in a fresh companion folder of the demo.
std::string SeveralBlocks() {
  std::mt19937 random(7);
  std::string bytes(3 * 1024 * 1024 + 17, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

using TReports = std::vector<std::pair<std::uint64_t, std::uint64_t>>;  // done, total

// The source bytes read, of the total planned: growing, never past it, ending at it; the
// total is the bytes of every entry but the manifest.
TEST_F(ExportFixture, ReportsTheSourceBytesReadOfThePlannedTotal) {
  Demo();
  ProjectFile("C--Users-demo-Berichte-2025", "t-maerz\\gross.bin", SeveralBlocks());
  TReports reports;
  TJobProgress progress;
  progress.Bytes = [&](std::uint64_t done, std::uint64_t total) {
    reports.emplace_back(done, total);
  };
  ExportSessions(Choose({"local_maerz", "local_april", "local_leer", "local_steuer"}), {}, loc,
                 zipName, progress);
  std::uint64_t entryBytes = 0;
  for (const auto& [name, content] : ReadPackage())
    if (name != "manifest.json") entryBytes += content.size();
  ASSERT_GT(reports.size(), 4u);
  std::uint64_t last = 0;
  for (const auto& [done, total] : reports) {
    EXPECT_EQ(total, entryBytes);
    EXPECT_GE(done, last);
    EXPECT_LE(done, total);
    last = done;
  }
  EXPECT_EQ(last, entryBytes);
}

// A stop request, asked before the run or at its first report, stops at the next block: the
// run raises TJobStopped, leaves no package and no temporary file, and an earlier package of
// that name stays as it was.
TEST_F(ExportFixture, StopLeavesNothingAndKeepsTheEarlierFile) {
  Demo();
  ProjectFile("C--Users-demo-Berichte-2025", "t-maerz\\gross.bin", SeveralBlocks());
  const auto chosen = Choose({"local_maerz", "local_april"});
  struct Row {
    const char* name;
    bool askedBefore;
    bool earlierFile;
  };
  const Row rows[] = {
      {"asked before the run", true, false},
      {"asked at the first report", false, false},
      {"asked at the first report, an earlier package there", false, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ::DeleteFileW(wintest::Long(zipName).c_str());
    if (row.earlierFile) PutFile(zipName, "das Paket von gestern");
    std::atomic<bool> stop = row.askedBefore;
    std::vector<std::string> texts;
    int reports = 0;
    TJobProgress progress([&](const std::string& text) { texts.push_back(text); });
    progress.Bytes = [&](std::uint64_t, std::uint64_t) {
      ++reports;
      stop = true;
    };
    progress.Stop = &stop;
    EXPECT_THROW_MSG(ExportSessions(chosen, {}, loc, zipName, progress), TJobStopped,
                     kExportStoppedText);
    EXPECT_EQ(reports, 1) << "stopped at the first block";
    EXPECT_EQ(texts, std::vector<std::string>{"1/2: Umsätze \"März\" prüfen"});
    EXPECT_FALSE(wintest::Exists(zipName + ".mz-tmp"));
    if (row.earlierFile) {
      EXPECT_EQ(wintest::GetFile(zipName), "das Paket von gestern");
    } else {
      EXPECT_FALSE(wintest::Exists(zipName));
    }
  }
}

}  // namespace
