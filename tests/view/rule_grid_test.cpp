// The import tab's rule rows without a window: adding, removing on the only, a middle and the
// last row, and the rules that blank cells leave out.
#include "view/rule_grid.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::string> Froms(const TRuleGrid& grid) {
  std::vector<std::string> froms;
  for (const auto& row : grid.Rows()) froms.push_back(row.From);
  return froms;
}

TEST(RuleGrid, AddAndRemove) {
  TRuleGrid grid;
  EXPECT_EQ(grid.Rows().size(), 1u);
  grid.SetRules({TPathRule::Create("/Users/demo", "C:\\Users\\anna")});
  grid.AddRule("/Users/demo", "C:\\Users\\anna");
  EXPECT_EQ(grid.Current(), 1u);
  grid.SetCell(1, 0, "/Volumes/Daten");
  grid.AddRule("/Users/demo", "C:\\Users\\anna");
  grid.SetCell(2, 0, "/opt");
  EXPECT_EQ(Froms(grid), (std::vector<std::string>{"/Users/demo", "/Volumes/Daten", "/opt"}));

  grid.SetCurrent(1);  // the middle row: the last one moves up
  grid.RemoveRule();
  EXPECT_EQ(Froms(grid), (std::vector<std::string>{"/Users/demo", "/opt"}));
  grid.SetCurrent(1);  // the last row
  grid.RemoveRule();
  EXPECT_EQ(Froms(grid), (std::vector<std::string>{"/Users/demo"}));
  EXPECT_EQ(grid.Current(), 0u);
  grid.RemoveRule();  // the only row is emptied, not removed
  ASSERT_EQ(grid.Rows().size(), 1u);
  EXPECT_EQ(grid.Rows()[0].From, "");
  EXPECT_EQ(grid.Rows()[0].To, "");
}

TEST(RuleGrid, RulesLeaveOutRowsWithABlankSide) {
  TRuleGrid grid;
  grid.SetRules({TPathRule::Create(" /Users/demo ", "C:\\Users\\anna"),
                 TPathRule::Create("/Volumes/x", " \t"), TPathRule::Create("", "D:\\"),
                 TPathRule::Create("/opt\x01", "E:\\opt")});
  const auto rules = grid.Rules();
  ASSERT_EQ(rules.size(), 2u);
  EXPECT_EQ(rules[0].FromPath, " /Users/demo ");  // texts as they stand
  EXPECT_EQ(rules[1].FromPath, "/opt\x01");
  grid.SetRules({});
  EXPECT_EQ(grid.Rows().size(), 1u);
  EXPECT_TRUE(grid.Rules().empty());
}

// A target typed without its drive ("X" for C:\X) is marked where the user and a screen
// reader look: in the list's cell and in the name of the cell being edited.
TEST(RuleGrid, MarksARuleWhoseTargetIsNoFullFolder) {
  TRuleGrid grid;
  grid.SetRules({TPathRule::Create("/Users/demo", "X"), TPathRule::Create("/opt", "D:\\opt"),
                 TPathRule::Create("", "Y")});
  struct Row {
    const char* name;
    std::size_t row;
    bool refused;
    std::string target;
  };
  const Row rows[] = {
      {"relative target", 0, true, "⚠ X  (kein vollständiger Pfad)"},
      {"full target", 1, false, "D:\\opt"},
      {"no rule without a source", 2, false, "Y"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(grid.Refused(row.row), row.refused) << row.name;
    EXPECT_EQ(grid.CellText(row.row, 1), row.target) << row.name;
    EXPECT_EQ(grid.CellText(row.row, 0), grid.Rows()[row.row].From) << row.name;
  }
  EXPECT_EQ(RuleCellName(1, 0, grid.Refused(0)),
            "Pfad auf diesem PC, Regel 1, kein vollständiger Pfad");
  EXPECT_EQ(RuleCellName(0, 0, grid.Refused(0)), "Pfad auf dem Quellrechner, Regel 1");
  EXPECT_EQ(RuleCellName(1, 1, grid.Refused(1)), "Pfad auf diesem PC, Regel 2");
  grid.SetCell(0, 1, "C:\\X");
  EXPECT_FALSE(grid.Refused(0));
  EXPECT_EQ(grid.CellText(0, 1), "C:\\X");
}

// The editor's text begins where the list draws the cell's text: 2 pixels into the first
// column's label, 5 into the other column, the line centred above the grid line; the cells and
// line heights are the list's at 96 and 144 DPI.
TEST(RuleGrid, CellEditorLiesOverTheCellsText) {
  struct Row {
    TRect cell;
    int column, lineHeight, editorTextLeft, editorTextTop;
    TRect editor;
  };
  const Row rows[] = {
      {{3, 20, 380, 42}, 0, 14, 2, 0, {3, 23, 379, 37}},
      {{380, 20, 760, 42}, 1, 14, 2, 0, {383, 23, 759, 37}},
      {{3, 27, 380, 60}, 0, 21, 2, 0, {3, 33, 379, 54}},
      {{380, 27, 760, 60}, 1, 21, 2, 0, {383, 33, 759, 54}},
      // An editor whose own margin is wider than the list's stays inside its cell.
      {{380, 27, 760, 60}, 1, 21, 7, 0, {380, 33, 759, 54}},
      // A line taller than the row is cut at the grid line.
      {{380, 20, 760, 30}, 1, 14, 2, 0, {383, 20, 759, 29}},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(
        CellEditorRect(row.cell, row.column, row.lineHeight, row.editorTextLeft, row.editorTextTop),
        row.editor)
        << row.cell.Left << "," << row.cell.Top << " column " << row.column;
  }
}

}  // namespace
