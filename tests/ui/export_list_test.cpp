// The export tab's list without a window: filter, hidden ticks, "Alle" and "Keine", rescans.
#include "storage/local/catalogue.h"
#include "ui/export_list.h"

#include <gtest/gtest.h>

namespace {

// Four sessions whose sizes add up to a different sum for each selection. Only c is archived, and
// "bericht" occurs in a and c alone.
TSessionList Sessions() {
  TSessionList list;
  const auto add = [&](std::string id, std::string title, std::string cwd, bool archived,
                       std::int64_t size) {
    auto s = std::make_unique<TLocalSession>();
    s->SessionId = std::move(id);
    s->Title = std::move(title);
    s->Cwd = std::move(cwd);
    s->IsArchived = archived;
    s->Size = size;
    list.push_back(std::move(s));
  };
  add("a", "Bericht März", "C:\\Berichte", false, 100);
  add("b", "Webshop", "C:\\Code\\webshop", false, 20);
  add("c", "Alter Bericht", "C:\\Archiv", true, 3);
  add("d", "Steuer", "C:\\Steuer", false, 4000);
  return list;
}

std::vector<std::string> Ids(const std::vector<const TLocalSession*>& sessions) {
  std::vector<std::string> ids;
  for (const auto* s : sessions) ids.push_back(s->SessionId);
  return ids;
}

// The rows the current filter shows, in the numbering that SetTicked and IsTicked take.
std::vector<std::string> Listed(const TExportList& list) {
  std::vector<std::string> ids;
  for (std::size_t i = 0; i < list.RowCount(); ++i) ids.push_back(list.Row(i).SessionId);
  return ids;
}

TEST(ExportList, HiddenTicksAreCountedAndChosen) {
  TExportList list;
  list.Reload(Sessions());
  // Archived sessions are shown and nothing is searched for, so the rows are a, b, c, d and row 2
  // is c.
  list.SetFilter("", true);
  list.SetTicked(2, true);  // the archived one
  list.SetTicked(0, true);
  // Blanks around the text are dropped, case is ignored and archived sessions go, so only a
  // remains, still as row 0.
  list.SetFilter("  BERICHT ", false);
  EXPECT_EQ(Listed(list), (std::vector<std::string>{"a"}));
  EXPECT_TRUE(list.IsTicked(0));
  // The archived session is hidden now, but still ticked, counted and exported, in list order.
  EXPECT_EQ(Ids(list.Chosen()), (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(list.Totals().Count, 2u);
  // 100 for a plus 3 for the hidden c.
  EXPECT_EQ(list.Totals().Bytes, 103);
}

TEST(ExportList, AllTicksTheListedRowsNoneEveryRow) {
  TExportList list;
  list.Reload(Sessions());
  // Without the archived c the rows are a, b, d, which makes row 1 b.
  list.SetFilter("", false);
  list.SetTicked(1, true);  // webshop
  list.SetFilter("bericht", true);
  // Adds the listed a and c to the hidden tick on b; d is not listed and stays unticked.
  list.TickAllListed();
  EXPECT_EQ(Ids(list.Chosen()), (std::vector<std::string>{"a", "b", "c"}));
  list.TickNone();
  EXPECT_TRUE(list.Chosen().empty());
  // Brings back every session, so that a tick left on a hidden row would show.
  list.SetFilter("", true);
  for (std::size_t i = 0; i < list.RowCount(); ++i) EXPECT_FALSE(list.IsTicked(i));
}

TEST(ExportList, RescanKeepsTicksOfSessionsThatStillExist) {
  TExportList list;
  list.Reload(Sessions());
  list.SetFilter("", true);
  list.TickAllListed();
  TSessionList fewer = Sessions();
  fewer.erase(fewer.begin() + 1);  // webshop is gone
  // No SetFilter follows: the archived c in the next check shows that Reload keeps the filter as
  // well as the ticks.
  list.Reload(std::move(fewer));
  EXPECT_EQ(Listed(list), (std::vector<std::string>{"a", "c", "d"}));
  EXPECT_EQ(Ids(list.Chosen()), (std::vector<std::string>{"a", "c", "d"}));
  EXPECT_EQ(list.Totals().Count, 3u);  // a tick of a vanished session does not count
}

TEST(ExportList, SummaryText) {
  // With nothing chosen the size text is left out; exactly one session takes the singular.
  EXPECT_EQ(SummaryText(0, "0 Byte"), "Nichts ausgewählt");
  EXPECT_EQ(SummaryText(1, "1,0 MB"), "1 Sitzung, 1,0 MB");
  EXPECT_EQ(SummaryText(2, "2 KB"), "2 Sitzungen, 2 KB");
  EXPECT_EQ(ExportResultText(1, "C:\\p.zip"), "1 Sitzung exportiert: C:\\p.zip");
  EXPECT_EQ(ExportResultText(3, "C:\\p.zip"), "3 Sitzungen exportiert: C:\\p.zip");
}

}  // namespace
