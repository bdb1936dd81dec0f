// What the relink tab and the command line's dry run show: the folders offered as old ones, a
// planned session's texts, the count line and the result of a run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "storage/local/catalogue.h"
#include "storage/relink/relink.h"
#include "view/relink_rows.h"

namespace {

// The title is built from the id, which is why session "a" shows as "Titel a" in the column texts.
std::unique_ptr<TLocalSession> Session(std::string id, std::string cwd, std::int64_t lastActivity) {
  auto s = std::make_unique<TLocalSession>();
  s->SessionId = std::move(id);
  s->Title = "Titel " + s->SessionId;
  s->Cwd = std::move(cwd);
  s->LastActivity = lastActivity;
  return s;
}

// Windows' comparison for the ASCII letters the rows use.
std::string UpperKey(std::string_view folder) {
  std::string key(folder);
  // Bytes outside a to z pass unchanged, so the composed and the decomposed "Büro" keep different
  // keys here; MissingWorkingFolders has to join them itself.
  std::transform(key.begin(), key.end(), key.begin(), [](char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  });
  return key;
}

// Here ü is one code point (U+00FC), below it is u with a combining mark (U+0308): alike on
// screen, different in bytes. A hex escape swallows every hex digit after it; the r ends it here,
// but a letter from a to f in its place would need a split literal.
const std::string kBueroNfc = "C:\\Users\\anna\\B\xC3\xBCro";
const std::string kBueroNfd = "C:\\Users\\anna\\Bu\xCC\x88ro";

TEST(RelinkRows, MissingWorkingFoldersNewestFirstEachOnce) {
  struct Row {
    const char* name;
    std::vector<std::pair<std::string, std::int64_t>> sessions;  // working folder, last activity
    std::set<std::string> existing;
    std::vector<std::string> expected;
  };
  // The newest session of a folder decides the spelling offered, less a trailing separator: of the
  // three "Projekt" spellings the one with activity 20 wins. "C:alt" is left out because it is
  // relative to the drive's current folder. In the last row the folder can be found only if exists
  // is asked for the composed form.
  const Row rows[] = {
      {"most recently active first, whatever the scan's order",
       {{"C:\\alt\\a", 10}, {"C:\\alt\\b", 30}, {"C:\\alt\\c", 20}},
       {},
       {"C:\\alt\\b", "C:\\alt\\c", "C:\\alt\\a"}},
      {"existing folders are not offered",
       {{"C:\\da", 30}, {"C:\\weg", 20}},
       {"C:\\da"},
       {"C:\\weg"}},
      {"one folder in two spellings once, as its newest session spells it",
       {{"c:\\projekt\\alt", 10}, {"C:\\Projekt\\Alt\\", 20}, {"C:/projekt/ALT", 5}},
       {},
       {"C:\\Projekt\\Alt"}},
      {"regression: a folder that exists in another spelling is not offered",
       {{"C:\\Da\\", 30}, {"c:\\da", 10}},
       {"C:\\Da"},
       {}},
      {"Mac folders, relative ones and none are no folders to move here",
       {{"/Users/demo/Code", 40},
        {"Code\\alt", 30},
        {"", 20},
        {"C:alt", 15},
        {"\\\\server\\share\\alt", 10}},
       {},
       {"\\\\server\\share\\alt"}},
      {"a drive's root keeps its separator", {{"D:\\", 10}}, {}, {"D:\\"}},
      {"nothing missing", {{"C:\\da", 1}}, {"C:\\da"}, {}},
      // A Mac package's sessions name "Büro" decomposed, this computer's composed.
      {"one folder spelled decomposed and composed once, as its newest session spells it",
       {{kBueroNfd, 20}, {kBueroNfc, 10}},
       {},
       {kBueroNfd}},
      {"a decomposed folder that exists composed is not offered",
       {{kBueroNfd, 20}},
       {kBueroNfc},
       {}},
  };
  for (const auto& row : rows) {
    TSessionList sessions;
    for (const auto& [cwd, last] : row.sessions)
      sessions.push_back(Session(std::to_string(sessions.size()), cwd, last));
    // Counts the questions per spelling. A folder asked about twice fails the row even if the list
    // is right, so answers must be reused within a call.
    std::map<std::string, int> asked;
    const auto exists = [&](const std::string& folder) {
      ++asked[folder];
      // The set compares exact bytes, unlike a Windows disk: "c:\da" is not found when "C:\Da" is
      // listed. Differences in spelling must be settled before or after this call.
      return row.existing.contains(folder);
    };
    EXPECT_EQ(MissingWorkingFolders(sessions, exists, UpperKey), row.expected) << row.name;
    for (const auto& [folder, times] : asked) EXPECT_EQ(times, 1) << row.name << ": " << folder;
  }
}

TEST(RelinkRows, ColumnTexts) {
  // The items below hold a plain pointer to this session, so it has to outlive the loop.
  const auto session = Session("a", "C:\\alt\\x", 1);
  struct Row {
    const char* name;
    bool exists;
    // The two lists belong together by index: oldKeys[i] becomes newKeys[i].
    std::vector<std::string> oldKeys, newKeys;
    std::array<std::string, 4> expected;
  };
  // A pair with equal keys is dropped, so a, k, b to a2, k, b2 leaves "a → a2, b → b2". When no
  // pair is left, or there was none, a dash stands in the column.
  const Row rows[] = {
      {"new folder there, one project folder moves",
       true,
       {"C--alt-x"},
       {"D--neu-x"},
       {"Titel a", "C:\\alt\\x", "D:\\neu\\x", "C--alt-x → D--neu-x"}},
      {"new folder missing: the import's mark",
       false,
       {"C--alt-x"},
       {"D--neu-x"},
       {"Titel a", "C:\\alt\\x", "⚠ D:\\neu\\x  (Ordner fehlt)", "C--alt-x → D--neu-x"}},
      {"only the project folders that change, comma apart",
       true,
       {"a", "k", "b"},
       {"a2", "k", "b2"},
       {"Titel a", "C:\\alt\\x", "D:\\neu\\x", "a → a2, b → b2"}},
      {"no project folder changes",
       true,
       {"k"},
       {"k"},
       {"Titel a", "C:\\alt\\x", "D:\\neu\\x", "–"}},
      {"no transcript", true, {}, {}, {"Titel a", "C:\\alt\\x", "D:\\neu\\x", "–"}},
  };
  for (const auto& row : rows) {
    const TRelinkSession item{session.get(), "D:\\neu\\x", row.exists, row.oldKeys, row.newKeys};
    EXPECT_EQ(RelinkColumnTexts(item), row.expected) << row.name;
  }
  // Checks the ends of the list's columns: the one at kRelinkListColumns - 1 must stay the new
  // folder when headings are added or moved.
  EXPECT_EQ(kRelinkColumns[0], "Titel");
  EXPECT_EQ(kRelinkColumns[kRelinkListColumns - 1], "Neuer Ordner");
}

TEST(RelinkRows, CountText) {
  // German takes the plural for 0 as for 2; only 1 is singular, and the verb changes with the
  // noun.
  EXPECT_EQ(RelinkCountText(0), "0 Sitzungen würden umgehängt.");
  EXPECT_EQ(RelinkCountText(1), "1 Sitzung würde umgehängt.");
  EXPECT_EQ(RelinkCountText(2), "2 Sitzungen würden umgehängt.");
}

TEST(RelinkRows, ResultText) {
  TRelinkPlan plan;
  plan.From = "C:\\alt";
  plan.To = "D:\\neu";
  // Every field of the result, so that none is left to chance.
  const auto result = [](int chosen, int relinked, std::int32_t memoryFiles,
                         std::int32_t memoryKept, std::vector<std::string> memoryLeft,
                         std::string backupDir, bool stopped) {
    // The result starts with every field set by the caller, so a row that expects no memory or
    // backup line passes zeros and empty values on purpose.
    TRelinkResult r;
    r.Chosen = chosen;
    r.Relinked = relinked;
    r.MemoryFiles = memoryFiles;
    r.MemoryKept = memoryKept;
    r.MemoryLeft = std::move(memoryLeft);
    r.BackupDir = std::move(backupDir);
    r.Stopped = stopped;
    return r;
  };
  struct Row {
    const char* name;
    TRelinkResult result;
    std::string expected;
  };
  // Lines with nothing to tell are left out, and each line written ends in \r\n, the last one too.
  // A stopped run names both counts, 2 of 5, and moves the folders into brackets; its backup line
  // still comes before the advice to run it again.
  const Row rows[] = {
      {"count only, one session", result(1, 1, 0, 0, {}, "", false),
       "1 Sitzung umgehängt: C:\\alt → D:\\neu\r\n"},
      {"every line",
       result(3, 3, 1, 2, {"C:\\p\\C--alt\\memory"}, "C:\\b\\mappenzug-20261214-104512", false),
       "3 Sitzungen umgehängt: C:\\alt → D:\\neu\r\nMemory: 1 Datei neu, 2 vorhandene belassen.\r\n"
       "Altes Memory bleibt erhalten: C:\\p\\C--alt\\memory\r\n"
       "Sicherung der ersetzten Dateien: C:\\b\\mappenzug-20261214-104512\r\n"},
      {"stopped after some: how far, and that the same relink completes it",
       result(5, 2, 0, 0, {}, "C:\\b\\m", true),
       "Umhängen abgebrochen: 2 von 5 Sitzungen umgehängt (C:\\alt → D:\\neu).\r\n"
       "Sicherung der ersetzten Dateien: C:\\b\\m\r\n"
       "Das Umhängen ist nicht abgeschlossen. Dasselbe Umhängen noch einmal schließt es ab.\r\n"},
  };
  for (const auto& row : rows)
    EXPECT_EQ(RelinkResultText(plan, row.result), row.expected) << row.name;
}

}  // namespace
