// The import tab's list without a window: first ticks, ticks kept over a new preview, "Alle"
// and "Keine".
#include "storage/import/import_preview.h"
#include "storage/package/manifest.h"
#include "ui/import_list.h"

#include <gtest/gtest.h>

namespace {

class ImportListTest : public ::testing::Test {
protected:
  void SetUp() override {
    for (const char* id : {"local_a", "local_b", "local_c"}) {
      auto s = std::make_unique<TManifestSession>();
      s->SessionId = id;
      sessions.push_back(std::move(s));
    }
  }
  std::vector<TImportPreview> Rows(std::vector<bool> present) const {
    std::vector<TImportPreview> rows;
    for (std::size_t i = 0; i < sessions.size(); ++i)
      rows.push_back({sessions[i].get(), "C:\\x", true, present[i]});
    return rows;
  }
  std::vector<std::unique_ptr<TManifestSession>> sessions;
};

TEST_F(ImportListTest, NewSessionsTickedFirstAndTicksKeptOverANewPreview) {
  TImportList list;
  list.Open(Rows({false, true, false}), false);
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
  list.Open(Rows({true, true, true}), false);
  EXPECT_TRUE(list.TickedIds().empty());
}

// Regression: opened with "Vorhandene überschreiben" ticked, the present sessions that the list
// calls "wird überschrieben" were left unticked, and the import replaced none of them.
TEST_F(ImportListTest, OverwritingTicksThePresentSessionsToo) {
  TImportList list;
  list.Open(Rows({true, false, true}), true);
  EXPECT_EQ(list.TickedIds(), (std::vector<std::string>{"local_a", "local_b", "local_c"}));
}

}  // namespace
