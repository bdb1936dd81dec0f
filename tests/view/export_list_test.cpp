// The export tab's list without a window: filter, hidden ticks, "Alle" and "Keine", rescans.
#include "storage/local/catalogue.h"
#include "view/export_list.h"

#include <gtest/gtest.h>

namespace {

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
    if (s->SessionId != "d") s->Transcripts.push_back({"t", "k", "f", ""});
    list.push_back(std::move(s));
  };
  add("a", "Bericht März", "C:\\Berichte", false, 100);
  add("b", "Webshop", "C:\\Code\\webshop", false, 20);
  add("c", "Alter Bericht", "C:\\Archiv", true, 3);
  add("d", "Steuer", "C:\\Steuer", false, 4000);
  // Newest first, as the scan returns them.
  std::int64_t activity = 4000;
  for (auto& session : list) session->LastActivity = activity--;
  return list;
}

std::vector<std::string> Ids(const std::vector<const TLocalSession*>& sessions) {
  std::vector<std::string> ids;
  for (const auto* s : sessions) ids.push_back(s->SessionId);
  return ids;
}

std::vector<std::string> Listed(const TExportList& list) {
  std::vector<std::string> ids;
  for (std::size_t i = 0; i < list.RowCount(); ++i) ids.push_back(list.Row(i).SessionId);
  return ids;
}

TEST(ExportList, HiddenTicksAreCountedAndChosen) {
  TExportList list;
  list.Reload(Sessions());
  list.SetFilter("", true);
  list.SetTicked(2, true);  // the archived one
  list.SetTicked(0, true);
  list.SetFilter("  BERICHT ", false);
  EXPECT_EQ(Listed(list), (std::vector<std::string>{"a"}));
  EXPECT_TRUE(list.IsTicked(0));
  // The archived session is hidden now, but still ticked, counted and exported, in list order.
  EXPECT_EQ(Ids(list.Chosen()), (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(list.Totals().Count, 2u);
  EXPECT_EQ(list.Totals().Bytes, 103);
  // Regression: the summary did not say that one of the two is not in the list.
  EXPECT_EQ(list.Totals().Hidden, 1u);
  list.SetFilter("", true);
  EXPECT_EQ(list.Totals().Hidden, 0u);
}

TEST(ExportList, SortsByAClickedColumnAndTheOtherWayAtTheNextClick) {
  TExportList list;
  list.Reload(Sessions());
  list.SetFilter("", true);
  struct Row {
    const char* name;
    int column;  // clicked
    TListOrder order;
    std::vector<std::string> ids;
  };
  const Row rows[] = {
      {"at first the scan's order, newest first", -1, {2, true}, {"a", "b", "c", "d"}},
      {"title from A", 0, {0, false}, {"c", "a", "d", "b"}},
      {"title again: from Z", 0, {0, true}, {"b", "d", "a", "c"}},
      {"size: largest first", 3, {3, true}, {"d", "a", "b", "c"}},
      {"size again: smallest first", 3, {3, false}, {"c", "b", "a", "d"}},
      {"last activity: newest first", 2, {2, true}, {"a", "b", "c", "d"}},
      {"last activity again: oldest first", 2, {2, false}, {"d", "c", "b", "a"}},
      {"project from A", 1, {1, false}, {"c", "a", "d", "b"}},
      // Equal states keep the scan's order (stable): "", "archiviert", "ohne Verlauf".
      {"state from A", 4, {4, false}, {"a", "b", "c", "d"}},
  };
  for (const auto& row : rows) {
    if (row.column >= 0) list.SortByColumn(row.column);
    EXPECT_EQ(list.Order(), row.order) << row.name;
    EXPECT_EQ(Listed(list), row.ids) << row.name;
  }
  // The order stays over a new filter and a rescan; the export keeps the scan's order.
  list.SortByColumn(0);
  list.SetFilter("e", false);
  EXPECT_EQ(Listed(list), (std::vector<std::string>{"a", "d", "b"}));
  list.Reload(Sessions());
  EXPECT_EQ(Listed(list), (std::vector<std::string>{"a", "d", "b"}));
  list.TickAllListed();
  EXPECT_EQ(Ids(list.Chosen()), (std::vector<std::string>{"a", "b", "d"}));
}

TEST(ExportList, AllTicksTheListedRowsNoneEveryRow) {
  TExportList list;
  list.Reload(Sessions());
  list.SetFilter("", false);
  list.SetTicked(1, true);  // webshop
  list.SetFilter("bericht", true);
  list.TickAllListed();
  EXPECT_EQ(Ids(list.Chosen()), (std::vector<std::string>{"a", "b", "c"}));
  list.TickNone();
  EXPECT_TRUE(list.Chosen().empty());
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
  list.Reload(std::move(fewer));
  EXPECT_EQ(Listed(list), (std::vector<std::string>{"a", "c", "d"}));
  EXPECT_EQ(Ids(list.Chosen()), (std::vector<std::string>{"a", "c", "d"}));
  EXPECT_EQ(list.Totals().Count, 3u);  // a tick of a vanished session does not count
}

TEST(ExportList, SummaryText) {
  EXPECT_EQ(SummaryText(0, "0 Byte"), "Nichts ausgewählt");
  EXPECT_EQ(SummaryText(1, "1,0 MB"), "1 Sitzung, 1,0 MB");
  EXPECT_EQ(SummaryText(2, "2 KB"), "2 Sitzungen, 2 KB");
  EXPECT_EQ(SummaryText(1, "216 Byte", 1), "1 Sitzung, 216 Byte, davon 1 ausgeblendet");
  EXPECT_EQ(SummaryText(3, "2 KB", 2), "3 Sitzungen, 2 KB, davon 2 ausgeblendet");
  EXPECT_EQ(ExportResultText(1, "C:\\p.zip"), "1 Sitzung exportiert: C:\\p.zip");
  EXPECT_EQ(ExportResultText(3, "C:\\p.zip"), "3 Sitzungen exportiert: C:\\p.zip");
}

}  // namespace
