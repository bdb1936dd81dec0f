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
  list.Open(Rows({false, true, false}));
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
  list.Open(Rows({true, true, true}));
  EXPECT_TRUE(list.TickedIds().empty());
}

// Regression: the sessions an import wrote or skipped stayed ticked, though the preview after
// it showed them present.
TEST_F(ImportListTest, AnImportUnticksWhatIsPresentNow) {
  TImportList list;
  list.Open(Rows({false, false, false}));
  list.SetTicked(1, false);
  // The run was asked for a and c; it wrote a and stopped before c. b was not asked for.
  list.Refresh(Rows({true, true, false}));
  list.UntickPresent({"local_a", "local_c"});
  EXPECT_EQ(list.TickedIds(), (std::vector<std::string>{"local_c"}));
  list.Refresh(Rows({true, true, true}));
  list.UntickPresent({"local_c"});
  EXPECT_TRUE(list.TickedIds().empty());
}

}  // namespace
