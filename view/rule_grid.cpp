#include "view/rule_grid.h"

#include <algorithm>

#include "base/text.h"
#include "paths/rule_target.h"

std::string RuleCellName(int column, std::size_t row, bool refused) {
  std::string name =
      std::string(kRuleColumns[column == 0 ? 0 : 1]) + ", Regel " + std::to_string(row + 1);
  if (refused && column != 0) name += ", " + std::string(kRelativeTargetMark);
  return name;
}

TRect CellEditorRect(const TRect& cell, int column, int lineHeight, int editorTextLeft,
                     int editorTextTop) {
  // The list draws a cell's text 2 pixels into the first column's label and 5 into the other
  // column's cell, whatever the DPI, and centres the line in the cell above its grid line as
  // DrawText centres one: half the height less half the line's, each rounded down.
  const int textLeft = cell.Left + (column == 0 ? 2 : 5);
  const int textTop = cell.Top + (cell.Height() - 1) / 2 - lineHeight / 2;
  TRect editor;
  editor.Left = std::max(cell.Left, textLeft - editorTextLeft);
  editor.Top = std::max(cell.Top, textTop - editorTextTop);
  // Inside the grid line on the cell's right, and one line high: the row's colour shows above
  // and below it, the editor's white covers every pixel of the cell's own text.
  editor.Right = cell.Right - 1;
  editor.Bottom = std::min(cell.Bottom - 1, textTop + lineHeight);
  return editor;
}

TRuleGrid::TRuleGrid() : FRows(1) {}

void TRuleGrid::SetRules(const std::vector<TPathRule>& rules) {
  FRows.clear();
  for (const TPathRule& rule : rules) FRows.push_back({rule.FromPath, rule.ToPath});
  if (FRows.empty()) FRows.emplace_back();
  FCurrent = 0;
}

void TRuleGrid::SetCurrent(std::size_t row) {
  if (row < FRows.size()) FCurrent = row;
}

void TRuleGrid::SetCell(std::size_t row, int column, std::string text) {
  if (row >= FRows.size()) return;
  (column == 0 ? FRows[row].From : FRows[row].To) = std::move(text);
}

void TRuleGrid::AddRule(std::string sourceHome, std::string home) {
  FRows.push_back({std::move(sourceHome), std::move(home)});
  FCurrent = FRows.size() - 1;
}

void TRuleGrid::RemoveRule() {
  if (FRows.size() == 1) {
    FRows[0] = {};
    return;
  }
  FRows.erase(FRows.begin() + static_cast<std::ptrdiff_t>(FCurrent));
  if (FCurrent >= FRows.size()) FCurrent = FRows.size() - 1;
}

bool TRuleGrid::Refused(std::size_t row) const {
  return row < FRows.size() && HasRelativeTarget(TPathRule::Create(FRows[row].From, FRows[row].To));
}

std::string TRuleGrid::CellText(std::size_t row, int column) const {
  if (row >= FRows.size()) return {};
  if (column == 0) return FRows[row].From;
  if (!Refused(row)) return FRows[row].To;
  return "⚠ " + FRows[row].To + "  (" + std::string(kRelativeTargetMark) + ")";
}

std::vector<TPathRule> TRuleGrid::Rules() const {
  std::vector<TPathRule> rules;
  for (const TRow& row : FRows) {
    if (text::Trim(row.From).empty() || text::Trim(row.To).empty()) continue;
    rules.push_back(TPathRule::Create(row.From, row.To));
  }
  return rules;
}
