// The export's rules that need no file system: progress texts, the manifest's time stamp, the
// project path of a transcript, the order of the memory projects and which temporary files
// are unfinished packages.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "paths/project_key.h"
#include "storage/export/export.h"
#include "tests/base/zip_test_support.h"

namespace {

TEST(ExportRules, ProgressTexts) {
  EXPECT_EQ(SessionProgressText(2, 5, "Refactoring"), "2/5: Refactoring");
  // The title is inserted as plain text: a percent sign in it must not act as a format.
  EXPECT_EQ(SessionProgressText(1, 1, "Umsätze %s 100%"), "1/1: Umsätze %s 100%");
  // An empty title still leaves the colon and the blank.
  EXPECT_EQ(SessionProgressText(12, 340, ""), "12/340: ");
  EXPECT_EQ(kWritingZipText, "ZIP wird geschrieben …");
}

TEST(ExportRules, CreatedAtText) {
  // The time fields run from year to millisecond. Each is padded to its full width, so 8 ms
  // becomes .008 and 42 ms .042.
  struct Row {
    const char* name;
    TDateTime time;
    const char* expected;
  };
  const Row rows[] = {
      {"padded fields", {2025, 3, 4, 5, 6, 7, 8}, "2025-03-04T05:06:07.008Z"},
      {"two-digit milliseconds", {2025, 10, 9, 8, 53, 20, 42}, "2025-10-09T08:53:20.042Z"},
      {"largest fields", {2099, 12, 31, 23, 59, 59, 999}, "2099-12-31T23:59:59.999Z"},
      {"zero milliseconds", {1999, 1, 1, 0, 0, 0, 0}, "1999-01-01T00:00:00.000Z"},
  };
  for (const auto& row : rows) EXPECT_EQ(CreatedAtText(row.time), row.expected) << row.name;
}

// The stored creation time is shown as local time only when it has exactly the form above.
TEST(ExportRules, CreatedAtMilliseconds) {
  struct Row {
    const char* name;
    const char* text;
    std::optional<std::int64_t> expected;
  };
  // The result counts milliseconds since 1970: 22:13:20.042 on 2023-11-14 is 1700000000 seconds,
  // times 1000, plus 42. A day, month or hour that does not exist gives no value instead of
  // rolling over to the next. The text with "+0" has the right length and separators, so only a
  // check for digits rejects it.
  const Row rows[] = {
      {"the epoch", "1970-01-01T00:00:00.000Z", 0},
      {"an export's time", "2023-11-14T22:13:20.042Z", 1700000000042},
      {"leap day", "2024-02-29T12:00:00.000Z", 1709208000000},
      {"no leap day in 2023", "2023-02-29T12:00:00.000Z", std::nullopt},
      {"month 13", "2023-13-01T00:00:00.000Z", std::nullopt},
      {"hour 24", "2023-01-01T24:00:00.000Z", std::nullopt},
      {"without milliseconds", "2023-11-14T22:13:20Z", std::nullopt},
      {"another program's form", "14.11.2023 23:13", std::nullopt},
      {"a sign in a number", "2023-11-14T22:13:+0.042Z", std::nullopt},
      {"empty", "", std::nullopt},
  };
  for (const auto& row : rows) EXPECT_EQ(CreatedAtMilliseconds(row.text), row.expected) << row.name;
}

TEST(ExportRules, TranscriptProjectPath) {
  // The recorded folder wins if its key is the project key, or if neither folder's key is. The
  // session's folder is taken when nothing was recorded or when it alone fits:
  // D:\Umgezogen\Berichte does not give C--Users-demo-Berichte-2025, but C:\Users\demo\Berichte
  // 2025 does, since the blank becomes a hyphen.
  struct Row {
    const char* name;
    std::string recorded;
    std::string sessionCwd;
    std::string projectKey;
    std::string expected;
  };
  // 262 characters in all, so the full key is longer than the 200 characters that the row with
  // another suffix keeps of it.
  const std::string longCwd = "C:\\" + std::string(259, 'l');
  const Row rows[] = {
      {"recorded folder names the project", "C:\\Users\\demo\\Berichte-2025",
       "C:\\Users\\demo\\Berichte 2025", "C--Users-demo-Berichte-2025",
       "C:\\Users\\demo\\Berichte-2025"},
      {"nothing recorded: the session's folder", "", "C:\\Work\\Shop", "C--Work-Shop",
       "C:\\Work\\Shop"},
      {"nothing recorded, the session's folder names another project", "", "C:\\Work\\Shop",
       "Projekt-X", "C:\\Work\\Shop"},
      {"only the session's folder names the project", "D:\\Umgezogen\\Berichte",
       "C:\\Users\\demo\\Berichte 2025", "C--Users-demo-Berichte-2025",
       "C:\\Users\\demo\\Berichte 2025"},
      {"neither names it: the recorded folder stays", "/Volumes/Daten/Steuer",
       "/Users/demo/Documents/Steuer 2024", "Projekt-X", "/Volumes/Daten/Steuer"},
      {"keys compare exactly, letter case included", "c:\\work\\shop", "C:\\Work\\Shop",
       "C--Work-Shop", "C:\\Work\\Shop"},
      {"both name it: the recorded folder stays", "C:\\Work\\Shop", "C:\\Work Shop", "C--Work-Shop",
       "C:\\Work\\Shop"},
      {"no session folder either", "", "", "Projekt-X", ""},
      {"umlauts count as one key character each", "C:\\Bücher", "C:\\Buecher", "C--B-cher",
       "C:\\Bücher"},
      {"long folder, Claude's shortened key: only the session's folder leads to it",
       "D:\\Umgezogen", longCwd, ClaudeProjectKey(longCwd), longCwd},
      {"long folder, another build's suffix still leads to it", "D:\\Umgezogen", longCwd,
       ProjectKeyFor(longCwd).substr(0, 200) + "-x1", longCwd},
      {"long folder, the full key an older import wrote", "D:\\Umgezogen", longCwd,
       ProjectKeyFor(longCwd), longCwd},
  };
  for (const auto& row : rows)
    EXPECT_EQ(TranscriptProjectPath(row.recorded, row.sessionCwd, row.projectKey), row.expected)
        << row.name;
}

TEST(ExportRules, MemoryKeysByUtf16CodeUnits) {
  // The map itself iterates bytewise, so the function has to reorder the keys and cannot just copy
  // them. The emoji is D83D DE00 in UTF-16 and sorts before FF5E, while its UTF-8 bytes start with
  // F0 and sort after EF.
  const std::map<std::string, std::string> projects = {
      {"b-projekt", "b"},
      {"a-projekt", "a"},
      {"C--Users-demo", "C"},
      {"-Users-demo", "-"},
      {"～", "fullwidth tilde U+FF5E"},
      {"😀", "emoji U+1F600, a surrogate pair in UTF-16"},
      {"ä", "a-umlaut"},
  };
  // Bytewise UTF-8 order would put U+FF5E before U+1F600; UTF-16 puts the surrogate first.
  EXPECT_EQ(MemoryKeysInOrder(projects),
            (std::vector<std::string>{"-Users-demo", "C--Users-demo", "a-projekt", "b-projekt", "ä",
                                      "😀", "～"}));
  EXPECT_TRUE(MemoryKeysInOrder({}).empty());
}

// Only what an export writes counts as its leftover: nothing yet, or a package's beginning.
TEST(ExportRules, UnfinishedPackageStart) {
  // The session entry comes first because the check looks at how the file begins, and the manifest
  // is written last.
  const std::string package =
      ziptest::WriteArchive({{"sessions/local_a.json", "{}"}, {"manifest.json", "{}"}});
  const std::string otherZip = ziptest::WriteArchive({{"bericht.txt", "Zahlen"}});
  // The name starts like a session entry but has no file name after the slash, so comparing the
  // prefix alone would not be enough.
  const std::string folderOnly = ziptest::WriteArchive({{"sessions/", ""}});
  std::string withoutUtf8Flag = package;
  // The flags of a ZIP local header are at offsets 6 and 7, low byte first. The UTF-8 flag is
  // 0x800 and so lies in byte 7; clearing that byte removes it and leaves the name as it was.
  withoutUtf8Flag[7] = 0;
  struct Row {
    const char* name;
    std::string bytes;
    bool unfinished;
  };
  // Length matters at two points: no bytes at all count as unfinished, but one byte less than the
  // probe size does not. The plain text is long on purpose, so that it is refused for its content
  // and not for being short.
  const Row rows[] = {
      {"nothing written yet", "", true},
      {"a package's first header", package.substr(0, kUnfinishedPackageProbeSize), true},
      {"a whole package", package, true},
      {"another program's ZIP", otherZip.substr(0, kUnfinishedPackageProbeSize), false},
      {"a folder entry \"sessions/\"", folderOnly, false},
      {"no UTF-8 flag, as the export never writes", withoutUtf8Flag, false},
      {"a header cut short", package.substr(0, kUnfinishedPackageProbeSize - 1), false},
      {"text", "nicht von uns, aber lang genug für einen Kopf", false},
  };
  for (const Row& row : rows)
    EXPECT_EQ(IsUnfinishedPackageStart(row.bytes), row.unfinished) << row.name;
}

}  // namespace
