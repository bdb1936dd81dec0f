// The export writer on real folder trees under Wine: which entries a package holds and in
// which order, the manifest byte for byte, the progress texts, and what a failed run leaves.
#include <gtest/gtest.h>

#include <regex>

#include "base/error.h"
#include "base/zip_read.h"
#include "storage/catalogue.h"
#include "storage/export.h"
#include "storage/file_stream.h"
#include "storage/handle_win.h"
#include "tests/storage/win_util.h"
#include "tests/support/testdata.h"

namespace {

using wintest::PutFile;

using TEntries = std::vector<std::pair<std::string, std::string>>;  // name, content

// Doubles each backslash so that a Windows path can be put into the expected JSON: C:\a becomes
// C:\\a. Nothing else is escaped, so text with quotes or control characters must not go through
// here. Umlauts pass through as their UTF-8 bytes.
std::string JsonText(const std::string& s) {
  std::string out;
  for (const char c : s) out += c == '\\' ? std::string("\\\\") : std::string(1, c);
  return out;
}

// The expected manifests are written with plain LF and compared with CR LF line ends. Each LF gets
// a CR in front, even where one is there already, so the input must hold LF only.
std::string CrLf(const std::string& lf) {
  std::string out;
  for (const char c : lf) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

// cwdJson goes into the line unchanged, so callers pass it already escaped for JSON: C:\\Notizen
// in the raw literal stands for the path C:\Notizen. The first line has no cwd, so a reader that
// looks only there finds no folder.
std::string TranscriptWithCwd(const std::string& cwdJson) {
  return R"({"type":"summary","summary":"x"})" "\n"
         R"({"type":"user","cwd":")" + cwdJson + R"(","message":{"content":"Gr\u00fc\u00dfe"}})" "\n";
}

// Claude's trees below a folder whose name has an umlaut, as a German user's profile may.
class ExportFixture : public ::testing::Test {
protected:
  // The folder name is split after \x9C because the following b and e are hex digits and would be
  // taken into the escape. The root is created here because the package is written straight into
  // it, and the export does not create a missing target folder.
  void SetUp() override {
    root = temp.Str() + "\\\xC3\x9C" "bertragung";
    loc.AppDir = root + "\\app";
    loc.ConfigDir = root + "\\home\\.claude";
    loc.Home = root + "\\home";
    zipName = root + "\\Claude-Sitzungen.zip";
    wintest::MakeFolder(root);
  }
  // Runs before the fixture's members are destroyed, so the tree is removed while temp still
  // exists.
  void TearDown() override { wintest::RemoveTree(root); }

  // accountOrg is two folder levels, such as konto-1\org-1. The JSON texts hold neither value, so
  // the accountId and orgId in the manifest can come only from this path.
  void Meta(const std::string& accountOrg, const std::string& id, const std::string& json) {
    PutFile(loc.SessionsRoot() + "\\" + accountOrg + "\\local_" + id + ".json", json);
  }
  // relative may contain subfolders, so the same helper lays down transcripts, files of a
  // companion folder and memory files. The full path is returned for callers that go on to change
  // the file.
  std::string ProjectFile(const std::string& key, const std::string& relative,
                          const std::string& bytes) {
    const std::string path = loc.ProjectsDir() + "\\" + key + "\\" + relative;
    PutFile(path, bytes);
    return path;
  }
  // The id is that of a transcript (t-maerz), not of a session, which is why two sessions can
  // refer to the same history.
  std::string HistoryFile(const std::string& id, const std::string& name, const std::string& bytes) {
    const std::string path = loc.FileHistoryDir() + "\\" + id + "\\" + name;
    PutFile(path, bytes);
    return path;
  }

  // The demo of this test: four sessions over three projects, with a shared transcript, a
  // companion folder, file history, memory, and each rule of the project path.
  void Demo() {
    // The key is the session's folder with colon, backslashes and space turned into hyphens.
    // C:\Users\demo\Berichte 2025 and C:\Users\demo\Berichte-2025 therefore give the same key, and
    // the path rules below depend on that.
    const std::string berichte = "C--Users-demo-Berichte-2025";
    Meta("konto-1\\org-1", "maerz",
         R"({"sessionId":"local_maerz","title":"Ums\u00e4tze \"M\u00e4rz\" pr\u00fcfen",)"
         R"("cwd":"C:\\Users\\demo\\Berichte 2025","lastActivityAt":1760000000000,)"
         R"("cliSessionId":"t-maerz","priorCliSessionIds":["t-alt"]})");
    // Has createdAt but no lastActivityAt, so the manifest's lastActivityAt must fall back to
    // 1759000000000. It lists t-maerz as an earlier transcript, which makes that one shared with
    // the session above.
    Meta("konto-1\\org-1", "april",
         R"({"sessionId":"local_april","title":"Bericht April","cwd":"C:\\Users\\demo\\Berichte 2025",)"
         R"("createdAt":1759000000000,"isArchived":true,"cliSessionId":"t-april",)"
         R"("priorCliSessionIds":["t-maerz"]})");
    // No folder, time or transcript: the manifest then holds an empty cwd, leaves lastActivityAt
    // out and writes both lists empty.
    Meta("konto-2\\org-2", "leer", R"({"sessionId":"local_leer","title":"Ohne Verlauf"})");
    // A folder with forward slashes, as on a Mac. Its two transcripts lie in two different
    // projects, neither named after this folder.
    Meta("konto-2\\org-2", "steuer",
         R"({"sessionId":"local_steuer","title":"Steuer 2024","cwd":"/Users/demo/Documents/Steuer 2024",)"
         R"("lastActivityAt":1750000000000,"cliSessionId":"t-steuer","priorCliSessionIds":["t-notiz"]})");

    // Recorded with a hyphen: the same project key as the session's folder, so it stays.
    ProjectFile(berichte, "t-maerz.jsonl", TranscriptWithCwd(R"(C:\\Users\\demo\\Berichte-2025)"));
    // zeta sorts after alpha, so a plain alphabetical walk would put this file second. The
    // expected order has it first because it is a file and alpha is a folder.
    ProjectFile(berichte, "t-maerz\\zeta.txt", "Werkzeugausgabe\n");
    // Made hidden and system below, so a listing that skips such files would lose this entry.
    const std::string hidden = ProjectFile(berichte, "t-maerz\\alpha\\.versteckt", "verborgen");
    ::SetFileAttributesW(wintest::Long(hidden).c_str(),
                         FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    // ZIP entries are made for files only, so this folder must not show up in the package.
    wintest::MakeFolder(loc.ProjectsDir() + "\\" + berichte + "\\t-maerz\\leer");
    // The only history file of the demo. Sessions maerz and april both use t-maerz, so both list
    // it.
    HistoryFile("t-maerz", "abc@v1", "# Stand 1\n");
    // No cwd recorded: the session's folder.
    ProjectFile(berichte, "t-alt.jsonl", R"({"type":"summary","summary":"alt"})" "\n");
    // Recorded elsewhere, but the session's folder names the project: the session's folder.
    ProjectFile(berichte, "t-april.jsonl", TranscriptWithCwd(R"(D:\\Umgezogen\\Berichte)"));
    // This memory belongs to the project, not to one transcript, so it is expected once although
    // two sessions use the project.
    ProjectFile(berichte, "memory\\MEMORY.md", "# Berichte\n- Zahlen in Tausend\n");

    // Neither folder names the project: the recorded one stays. Its file history is empty,
    // and its project has no memory.
    ProjectFile("Projekt-X", "t-steuer.jsonl", TranscriptWithCwd("/Volumes/Daten/Steuer"));
    // The folder exists but holds nothing: the manifest still names t-steuer under fileHistory,
    // while the package has no entry for it.
    wintest::MakeFolder(loc.FileHistoryDir() + "\\t-steuer");
    // The lower-case key makes the order of the memories visible: by byte value C (67) comes
    // before a (97), while an order that ignores case would put a-notizen first.
    ProjectFile("a-notizen", "t-notiz.jsonl", TranscriptWithCwd(R"(C:\\Notizen)"));
    ProjectFile("a-notizen", "memory\\notiz.md", "Notiz\n");
  }

  // The scanned sessions in the order of the ids.
  std::vector<const TLocalSession*> Choose(const std::vector<std::string>& ids) {
    // The member owns the sessions, and the result holds bare pointers into it. Another call to
    // Choose replaces the list, so pointers from an earlier call must not be used after it.
    sessions = ScanSessions(loc);
    std::vector<const TLocalSession*> chosen;
    for (const auto& id : ids)
      for (const auto& s : sessions)
        if (s->SessionId == id) chosen.push_back(s.get());
    // An id that the scan did not find makes the result shorter, and the test fails here instead
    // of exporting fewer sessions unnoticed.
    EXPECT_EQ(chosen.size(), ids.size());
    return chosen;
  }

  // Writes to zipName and returns the progress texts in the order they arrived. Exceptions are
  // passed on, and the tests of failing exports catch them.
  std::vector<std::string> Export(const std::vector<const TLocalSession*>& chosen,
                                  bool memory = true, bool history = true) {
    std::vector<std::string> texts;
    ExportSessions(chosen, memory, history, loc, zipName,
                   [&](const std::string& t) { texts.push_back(t); });
    return texts;
  }

  // Every entry with its content, read with the project's reader (CRC-checked), after
  // checking the properties every entry must have.
  TEntries ReadPackage() {
    // Declared before the reader that is built on it, so it is destroyed after the reader.
    TFileInputStream file(zipName);
    zip::TZipReader reader(file);
    TEntries entries;
    for (std::size_t i = 0; i < reader.Entries().size(); ++i) {
      const zip::TEntry& e = reader.Entries()[i];
      // Bit 11 of the ZIP flags says that the name is UTF-8. Comparing the whole value also rules
      // out other bits, such as encryption or sizes that follow the data.
      EXPECT_EQ(e.Flags, 0x800) << e.Name;
      // Method 8 is deflate, expected for small entries too.
      EXPECT_EQ(e.Method, 8) << e.Name;
      entries.emplace_back(e.Name, reader.ReadEntry(i));
    }
    return entries;
  }

  // Keeps order and repeated names, since the tests compare the full sequence and one history file
  // occurs twice in it.
  static std::vector<std::string> Names(const TEntries& entries) {
    std::vector<std::string> names;
    for (const auto& [name, content] : entries) names.push_back(name);
    return names;
  }

  // The manifest with its time stamp replaced by "*", after checking the stamp's form.
  static std::string ManifestWithoutTime(const TEntries& entries) {
    // An ASSERT cannot be used in a function that returns a value, so the check is followed by a
    // return of its own. Without it, back() on an empty list would be undefined.
    EXPECT_FALSE(entries.empty());
    if (entries.empty()) return {};
    // The manifest has to be the last entry, behind everything it describes.
    EXPECT_EQ(entries.back().first, "manifest.json");
    // The form is UTC with milliseconds, such as 2025-01-02T03:04:06.000Z. If the stamp looks
    // different nothing is replaced, and the comparison with "*" fails as well.
    const std::regex stamp(R"("createdAt": "\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z")");
    EXPECT_TRUE(std::regex_search(entries.back().second, stamp));
    return std::regex_replace(entries.back().second, stamp, R"("createdAt": "*")");
  }

  std::string Header() const {
    // The part all expected manifests share, with LF line ends; callers append the lists and pass
    // the whole through CrLf. Home contains backslashes and therefore needs JsonText. A change to
    // the version or the program name in the export must be repeated here.
    return "{\n"
           "  \"format\": \"claude-mappenzug\",\n"
           "  \"version\": 1,\n"
           "  \"createdAt\": \"*\",\n"
           "  \"createdBy\": \"Mappenzug Windows 1.0\",\n"
           "  \"sourceOS\": \"windows\",\n"
           "  \"sourceHome\": \"" + JsonText(loc.Home) + "\",\n";
  }

  testsupport::TempDir temp;
  std::string root;
  TLocations loc;
  std::string zipName;
  // Keeps the scanned sessions alive while a test works with the pointers that Choose returned.
  TSessionList sessions;
};

// Entry names in the package use forward slashes, whatever the separator on the disk.
const char* const kBerichte = "projects/C--Users-demo-Berichte-2025";

TEST_F(ExportFixture, EmptyChoiceWritesOnlyTheManifest) {
  const auto texts = Export({});
  // No line per session, only the closing text. The three bytes at its end are the UTF-8 ellipsis.
  EXPECT_EQ(texts, (std::vector<std::string>{"ZIP wird geschrieben \xE2\x80\xA6"}));
  const TEntries entries = ReadPackage();
  EXPECT_EQ(Names(entries), (std::vector<std::string>{"manifest.json"}));
  // An empty list still takes two lines, the opening bracket and the closing one, and no line
  // break follows the last brace.
  EXPECT_EQ(ManifestWithoutTime(entries),
            CrLf(Header() + "  \"sessions\": [\n  ],\n  \"memories\": [\n  ]\n}"));
  // The package is built under this name next to its target, so after success it must be gone.
  EXPECT_FALSE(wintest::Exists(zipName + ".mz-tmp"));
}

TEST_F(ExportFixture, EntriesInOrderWithTheirContent) {
  Demo();
  const auto chosen = Choose({"local_maerz", "local_april", "local_leer", "local_steuer"});
  const auto texts = Export(chosen);
  // One text per session, with its number, the total and its title, then the closing text. Session
  // leer is counted although it has no transcript.
  EXPECT_EQ(texts, (std::vector<std::string>{
                       "1/4: Ums\xC3\xA4tze \"M\xC3\xA4rz\" pr\xC3\xBC" "fen", "2/4: Bericht April",
                       "3/4: Ohne Verlauf", "4/4: Steuer 2024", "ZIP wird geschrieben \xE2\x80\xA6"}));

  const TEntries entries = ReadPackage();
  const std::string b = kBerichte;
  // Per session its metadata, then per transcript the transcript, its companion folder (files
  // before subfolders; empty folders leave nothing) and its file history; the shared
  // transcript once, its file history for each session; memory in key order; the manifest.
  EXPECT_EQ(Names(entries), (std::vector<std::string>{
                                "sessions/local_maerz.json",
                                b + "/t-maerz.jsonl",
                                b + "/t-maerz/zeta.txt",
                                b + "/t-maerz/alpha/.versteckt",
                                "file-history/t-maerz/abc@v1",
                                b + "/t-alt.jsonl",
                                "sessions/local_april.json",
                                b + "/t-april.jsonl",
                                "file-history/t-maerz/abc@v1",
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
      {b + "/memory/MEMORY.md", loc.ProjectsDir() + "\\C--Users-demo-Berichte-2025\\memory\\MEMORY.md"},
      {"sessions/local_leer.json", chosen[2]->MetaFile},
  };
  // The map holds a selection of the sources, and entries without one are passed over here. The
  // history file is in the package twice, so it is compared twice.
  for (const auto& [name, content] : entries) {
    if (const auto source = sources.find(name); source != sources.end()) {
      EXPECT_EQ(content, wintest::GetFile(source->second)) << name;
    }
  }
}

TEST_F(ExportFixture, ManifestDescribesThePackage) {
  Demo();
  Export(Choose({"local_maerz", "local_april", "local_leer", "local_steuer"}));
  // The raw literal is interrupted for each umlaut because escapes have no effect inside it. The
  // memory of the Berichte project carries the path of t-maerz, the first transcript exported from
  // that project, and not the session's folder with the space.
  const std::string expected = Header() + R"(  "sessions": [
    {
      "sessionId": "local_maerz",
      "accountId": "konto-1",
      "orgId": "org-1",
      "title": "Ums)" "\xC3\xA4" R"(tze \"M)" "\xC3\xA4" R"(rz\" pr)" "\xC3\xBC" R"(fen",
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

TEST_F(ExportFixture, WithoutMemoryAndHistory) {
  Demo();
  // April comes without maerz before it, so the shared transcript and its companion folder now
  // follow t-april. Both are still expected, since the two switches concern memory and history
  // only.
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
  // A filled list would continue with a line indented by eight spaces and a quote. Finding that
  // nowhere shows that the list is empty in each session, including steuer, whose history folder
  // exists.
  EXPECT_EQ(manifest.find("\"fileHistory\": [\r\n        \""), std::string::npos) << manifest;
  EXPECT_TRUE(manifest.ends_with("\"memories\": [\r\n  ]\r\n}")) << manifest;
}

// The manifest's time is UTC and the entries' times are local (the tests run in Berlin, so
// the two differ by one or two hours).
TEST_F(ExportFixture, TimesOfManifestAndEntries) {
  // Both clocks are read before the export, so the times in the package may be slightly later. The
  // limit of two minutes below allows for that.
  SYSTEMTIME utcBefore, localBefore;
  ::GetSystemTime(&utcBefore);
  ::GetLocalTime(&localBefore);
  Export({});
  TFileInputStream file(zipName);
  zip::TZipReader reader(file);
  // With no session chosen the manifest is the only entry, hence index 0.
  const std::string manifest = reader.ReadEntry(0);
  // The search text is 14 characters long, so at points to the first digit of the year. From there
  // the hour begins at offset 11 and the minute at 14.
  const std::size_t at = manifest.find("\"createdAt\": \"") + 14;
  const int hour = std::stoi(manifest.substr(at + 11, 2));
  const int minute = std::stoi(manifest.substr(at + 14, 2));
  // A DOS time keeps the hour in bits 11 to 15 and the minute in bits 5 to 10. 14:30 is 14 * 2048
  // + 30 * 32 = 29632, and the shifts and masks give 14 and 30 back.
  const int dosHour = static_cast<int>((reader.Entries()[0].DosTime >> 11) & 31);
  const int dosMinute = static_cast<int>((reader.Entries()[0].DosTime >> 5) & 63);
  // Distance on a clock face, so that midnight does no harm: 23:59 and 00:01 give 1438 one way
  // round and 2 the other, and the smaller counts.
  const auto minutesApart = [](int h1, int m1, int h2, int m2) {
    const int d = ((h1 * 60 + m1) - (h2 * 60 + m2) + 24 * 60) % (24 * 60);
    return std::min(d, 24 * 60 - d);
  };
  EXPECT_LE(minutesApart(hour, minute, utcBefore.wHour, utcBefore.wMinute), 2) << manifest;
  EXPECT_LE(minutesApart(dosHour, dosMinute, localBefore.wHour, localBefore.wMinute), 2);
  // In a UTC zone both checks above would pass even with the two clocks mixed up. The limit is 58,
  // not 60, because the minute may change between the two readings.
  EXPECT_GE(minutesApart(localBefore.wHour, localBefore.wMinute, utcBefore.wHour,
                         utcBefore.wMinute), 58)
      << "the test needs a time zone away from UTC";
}

// Claude keeps transcripts open for writing while the user exports; the export reads them
// anyway. A file that another program holds without sharing fails the export.
TEST_F(ExportFixture, SourcesOpenInOtherPrograms) {
  Demo();
  const auto chosen = Choose({"local_april"});
  const std::string transcript = chosen[0]->Transcripts[0].FileName;
  {
    // Opening for reading beside this handle works only if the reader shares write access too. The
    // block closes the handle before the locker below asks for the file without sharing.
    TFileHandle writer(::CreateFileW(wintest::Long(transcript).c_str(), GENERIC_WRITE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                     0, nullptr));
    ASSERT_TRUE(writer.Valid());
    Export(chosen);
    // Entry 0 is the session's metadata, so entry 1 is its first transcript.
    EXPECT_EQ(ReadPackage()[1].second, wintest::GetFile(transcript));
  }
  // Share mode 0 refuses any further open. The handle lives to the end of the test body and is
  // closed before TearDown removes the tree.
  TFileHandle locker(::CreateFileW(wintest::Long(transcript).c_str(), GENERIC_READ, 0, nullptr,
                                   OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(locker.Valid());
  try {
    Export(chosen);
    // Reached only when no error was raised. It records a failure and does not throw, so the
    // handler below does not see it.
    ADD_FAILURE() << "a locked transcript was exported";
  } catch (const TError& e) {
    EXPECT_EQ(std::string(e.what()), "Datei " + transcript + " kann nicht ge\xC3\xB6" "ffnet werden: " +
                                         wintest::SystemText(ERROR_SHARING_VIOLATION));
  }
}

// A failed run keeps an earlier file of the chosen name and leaves no temporary file; a
// successful one replaces it. (Regression: the package used to be written in place, so a
// failure destroyed the earlier file and left a broken package under the chosen name.)
TEST_F(ExportFixture, FailureKeepsTheEarlierFile) {
  Demo();
  // Chosen while both metadata files exist. The sessions keep their paths in memory, so the export
  // runs into the missing file only when it opens it.
  const auto chosen = Choose({"local_maerz", "local_april"});
  PutFile(zipName, "das Paket von gestern");
  ::DeleteFileW(wintest::Long(chosen[1]->MetaFile).c_str());  // gone since the scan

  struct Row {
    const char* name;
    std::string zipName;
    std::string message;
  };
  // The first row fails at the second session, with the first one ahead of it in the package. In
  // the second row that source is missing too, yet the error names the temporary file, which shows
  // that the target is opened first.
  const Row rows[] = {
      {"source gone", zipName,
       "Datei " + chosen[1]->MetaFile + " kann nicht ge\xC3\xB6" "ffnet werden: " +
           wintest::SystemText(ERROR_FILE_NOT_FOUND)},
      {"target folder missing", root + "\\fehlt\\Paket.zip",
       "Datei " + root + "\\fehlt\\Paket.zip.mz-tmp kann nicht angelegt werden: " +
           wintest::SystemText(ERROR_PATH_NOT_FOUND)},
  };
  for (const auto& row : rows) {
    std::vector<std::string> texts;
    try {
      ExportSessions(chosen, true, true, loc, row.zipName,
                     [&](const std::string& t) { texts.push_back(t); });
      ADD_FAILURE() << row.name << ": no error";
    } catch (const TError& e) {
      EXPECT_EQ(std::string(e.what()), row.message) << row.name;
    }
    // Applies to both rows: to a file that was begun and to one that could not be created.
    EXPECT_FALSE(wintest::Exists(row.zipName + ".mz-tmp")) << row.name;
  }
  // The first row had this very name as its target, so the old content shows that a half-written
  // package never took its place.
  EXPECT_EQ(wintest::GetFile(zipName), "das Paket von gestern");

  // Scans again, which replaces the sessions behind chosen; those pointers are not used from here
  // on. This export has an existing file to replace.
  Export(Choose({"local_maerz"}));
  EXPECT_EQ(Names(ReadPackage()).front(), "sessions/local_maerz.json");
  EXPECT_FALSE(wintest::Exists(zipName + ".mz-tmp"));
}

}  // namespace
