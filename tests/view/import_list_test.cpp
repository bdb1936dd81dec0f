// The import tab's list without a window: first ticks, ticks kept over a new preview, "Alle"
// and "Keine".
#include "storage/import/import_preview.h"
#include "storage/package/manifest.h"
#include "view/import_list.h"

#include <gtest/gtest.h>

namespace {

class ImportListTest : public ::testing::Test {
protected:
  void SetUp() override {
    for (const auto& [id, title] : {std::pair{"local_a", "Zeitplan"}, std::pair{"local_b", "Ärger"},
                                    std::pair{"local_c", "bericht"}}) {
      auto s = std::make_unique<TManifestSession>();
      s->SessionId = id;
      s->Title = title;
      sessions.push_back(std::move(s));
    }
  }
  std::vector<TImportPreview> Rows(std::vector<bool> present) const {
    std::vector<TImportPreview> rows;
    for (std::size_t i = 0; i < sessions.size(); ++i)
      rows.push_back({sessions[i].get(), "C:\\x" + std::to_string(3 - i), true, present[i]});
    return rows;
  }
  static std::vector<std::string> Listed(const TImportList& list) {
    std::vector<std::string> ids;
    for (std::size_t i = 0; i < list.RowCount(); ++i) ids.push_back(list.Row(i).Session->SessionId);
    return ids;
  }
  std::vector<std::unique_ptr<TManifestSession>> sessions;
};

TEST_F(ImportListTest, NewSessionsTickedFirstAndTicksKeptOverANewPreview) {
  TImportList list;
  list.Open(Rows({false, true, false}), {.Overwrite = false});
  EXPECT_EQ(list.TickedIds(), (std::vector<std::string>{"local_a", "local_c"}));
  // Another account: statuses change, ticks do not.
  list.Refresh(Rows({true, false, true}));
  EXPECT_TRUE(list.Row(0).AlreadyPresent);
  EXPECT_EQ(list.TickedIds(), (std::vector<std::string>{"local_a", "local_c"}));
  list.SetTicked(1, true);
  list.SetTicked(0, false);
  EXPECT_EQ(list.TickedIds(), (std::vector<std::string>{"local_b", "local_c"}));
  list.TickNone();
  EXPECT_TRUE(list.TickedIds().empty());
  list.TickAll();
  EXPECT_EQ(list.TickedIds().size(), 3u);
  // Another package starts from its own first ticks.
  list.Open(Rows({true, true, true}), {.Overwrite = false});
  EXPECT_TRUE(list.TickedIds().empty());
}

TEST_F(ImportListTest, SortsByAClickedColumnTicksAndImportOrderStay) {
  TImportList list;
  list.Open(Rows({false, true, false}), {.Overwrite = false});
  EXPECT_EQ(list.Order(), TListOrder{});
  EXPECT_EQ(Listed(list), (std::vector<std::string>{"local_a", "local_b", "local_c"}));
  struct Row {
    const char* name;
    int column;
    std::vector<std::string> ids;
  };
  const Row rows[] = {
      {"title from A, the umlaut among the A, case ignored", 0, {"local_b", "local_c", "local_a"}},
      {"title again: from Z", 0, {"local_a", "local_c", "local_b"}},
      {"folder from A", 1, {"local_c", "local_b", "local_a"}},
      {"status: new ones first", 2, {"local_a", "local_c", "local_b"}},
      {"status again: present ones first", 2, {"local_b", "local_a", "local_c"}},
  };
  for (const auto& row : rows) {
    list.SortByColumn(row.column);
    EXPECT_EQ(Listed(list), row.ids) << row.name;
  }
  // Ticks follow the sessions, not the rows; a new preview keeps the order; the import takes
  // manifest order.
  list.SetTicked(0, true);   // local_b, first now
  list.SetTicked(2, false);  // local_c
  EXPECT_TRUE(list.IsTicked(0));
  EXPECT_TRUE(list.IsTicked(1));
  EXPECT_FALSE(list.IsTicked(2));
  list.Refresh(Rows({false, true, false}));
  EXPECT_EQ(Listed(list), (std::vector<std::string>{"local_b", "local_a", "local_c"}));
  EXPECT_EQ(list.TickedIds(), (std::vector<std::string>{"local_a", "local_b"}));
}

// Regression: the sessions an import wrote or skipped stayed ticked, though the preview after
// it showed them present.
TEST_F(ImportListTest, AnImportUnticksWhatIsPresentNow) {
  TImportList list;
  list.Open(Rows({false, false, false}), {.Overwrite = false});
  list.SetTicked(1, false);
  // The run was asked for a and c; it wrote a and stopped before c. b was not asked for.
  list.Refresh(Rows({true, true, false}));
  list.UntickPresent({"local_a", "local_c"});
  EXPECT_EQ(list.TickedIds(), (std::vector<std::string>{"local_c"}));
  list.Refresh(Rows({true, true, true}));
  list.UntickPresent({"local_c"});
  EXPECT_TRUE(list.TickedIds().empty());
}

// Regression: opened with "Vorhandene überschreiben" ticked, the present sessions that the list
// calls "wird überschrieben" were left unticked, and the import replaced none of them.
TEST_F(ImportListTest, OverwritingTicksThePresentSessionsToo) {
  TImportList list;
  list.Open(Rows({true, false, true}), {.Overwrite = true});
  EXPECT_EQ(list.TickedIds(), (std::vector<std::string>{"local_a", "local_b", "local_c"}));
}

}  // namespace
