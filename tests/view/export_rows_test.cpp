// The export list's filter and state column: which sessions are listed and what they show.
#include <gtest/gtest.h>

#include "storage/local/catalogue.h"
#include "storage/local/locations.h"
#include "view/export_rows.h"
#include "view/format.h"

namespace {

// Sets only what the filter and the state column are tested on. Of the transcripts just the number
// matters, so all have the same content.
std::unique_ptr<TLocalSession> Session(std::string id, std::string title, std::string cwd,
                                       bool archived, int transcripts) {
  auto s = std::make_unique<TLocalSession>();
  s->SessionId = std::move(id);
  s->Title = std::move(title);
  s->Cwd = std::move(cwd);
  s->IsArchived = archived;
  for (int i = 0; i < transcripts; ++i) s->Transcripts.push_back({"t", "k", "f", ""});
  return s;
}

// Keeps the order, so the comparisons below also fail when the right sessions come in the wrong
// order.
std::vector<std::string> Ids(const std::vector<const TLocalSession*>& listed) {
  std::vector<std::string> ids;
  for (const auto* s : listed) ids.push_back(s->SessionId);
  return ids;
}

TEST(ExportRows, SearchAndArchiveFilter) {
  TSessionList sessions;
  // Each session matches "bericht" in its own way: "a" inside a longer word of the title, "b" only
  // through its folder, "c" only while archived sessions are shown. "d" never does, and without
  // transcripts it is still listed.
  sessions.push_back(Session("a", "Monatsbericht prüfen", "C:\\Work\\a", false, 1));
  sessions.push_back(Session("b", "Export", "/Users/demo/BERICHT-2024", false, 1));
  sessions.push_back(Session("c", "Alter BERICHT", "C:\\x", true, 1));
  sessions.push_back(Session("d", "übersicht", "C:\\y", false, 0));

  struct Row {
    const char* name;
    const char* search;
    bool archived;
    std::vector<std::string> ids;
  };
  // In the third row the search is trimmed to "BeRiChT" and compared without regard to case: it
  // hits the title of "a" and the folder of "b", while "c" would match but is archived and not
  // asked for.
  const Row rows[] = {
      {"everything current", "", false, {"a", "b", "d"}},
      {"archived shown", "", true, {"a", "b", "c", "d"}},
      {"blanks around, any ASCII case", "  BeRiChT \t", false, {"a", "b"}},
      {"archived match only when shown", "bericht", true, {"a", "b", "c"}},
      // Regression: only A-Z were folded, so "Übersicht" missed "übersicht".
      {"capital umlaut finds the small one", "Übersicht", false, {"d"}},
      {"any case of any letter", "ÜBERSICHT", false, {"d"}},
      {"umlaut in the middle, case mixed", "MONATSBERICHT PRÜFEN", false, {"a"}},
      {"small umlaut finds itself", "übers", false, {"d"}},
      {"folder matches", "users/demo", false, {"b"}},
      {"blank only is no filter", "   ", false, {"a", "b", "d"}},
  };
  for (const auto& row : rows)
    EXPECT_EQ(Ids(ListedSessions(sessions, row.search, row.archived)), row.ids) << row.name;
}

TEST(ExportRows, NoMatchText) {
  // The search is quoted without the blanks around it. The second argument is the number of rows
  // listed: with one row there is nothing to explain and the text is empty.
  EXPECT_EQ(NoMatchText("  über ", 0), "Keine Sitzung passt zu „über“.");
  EXPECT_EQ(NoMatchText("über", 1), "");
  // Nothing typed: an empty list says why elsewhere (no sessions, or all archived).
  EXPECT_EQ(NoMatchText("  ", 0), "");
}

TEST(ExportRows, StateText) {
  EXPECT_EQ(StateText(*Session("a", "t", "", false, 1)), "");
  // Being archived shows only when there is a transcript; the missing history below takes
  // precedence.
  EXPECT_EQ(StateText(*Session("a", "t", "", true, 2)), "archiviert");
  // Without transcripts the session has no history, archived or not.
  EXPECT_EQ(StateText(*Session("a", "t", "", true, 0)), "ohne Verlauf");
  EXPECT_EQ(StateText(*Session("a", "t", "", false, 0)), "ohne Verlauf");
}

TEST(ExportRows, NoSessionsTextNamesTheSessionsRoot) {
  // Only the folders are filled in; the expected text adds the sessions subfolder to each.
  TLocations loc;
  loc.AppDir = "C:\\Users\\demo\\AppData\\Roaming\\Claude";
  EXPECT_EQ(NoSessionsText(loc),
            "Keine Sitzungen in C:\\Users\\demo\\AppData\\Roaming\\Claude\\claude-code-sessions "
            "gefunden.");
  // With the Store edition's folder beside the classic one both are read, and both named.
  loc.StoreAppDir =
      "C:\\Users\\demo\\AppData\\Local\\Packages\\Claude_x\\LocalCache\\Roaming\\Claude";
  // The classic folder comes first, and "und" joins the two complete paths.
  EXPECT_EQ(
      NoSessionsText(loc),
      "Keine Sitzungen in C:\\Users\\demo\\AppData\\Roaming\\Claude\\claude-code-sessions und "
      "C:\\Users\\demo\\AppData\\Local\\Packages\\Claude_x\\LocalCache\\Roaming\\Claude\\"
      "claude-code-sessions gefunden.");
}

TEST(Format, LocalTimeText) {
  // The separator goes only between hour and minute; the date keeps its dots. Day, month, hour and
  // minute are padded to two digits and the year to four, so 987 becomes 0987.
  EXPECT_EQ(FormatLocalTime({2023, 11, 14, 23, 13}, ":"), "14.11.2023 23:13");
  EXPECT_EQ(FormatLocalTime({1970, 1, 1, 1, 0}, "."), "01.01.1970 01.00");
  EXPECT_EQ(FormatLocalTime({987, 3, 4, 5, 6}, ":"), "04.03.0987 05:06");
  // Regression: a year past 9999 printed five digits.
  EXPECT_EQ(FormatLocalTime({10000, 1, 1, 0, 0}, ":"), "–");
}

}  // namespace
