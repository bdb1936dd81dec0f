#pragma once
// The import tab's rule grid without a window: the rule rows below the fixed header, the
// current row, adding and removing rows as the tab's buttons do, and the rules the rows give.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "paths/path_mapper.h"
#include "view/layout.h"

inline constexpr std::array<std::string_view, 2> kRuleColumns = {"Pfad auf dem Quellrechner",
                                                                 "Pfad auf diesem PC"};

// How the grid marks a rule that the import refuses (HasRelativeTarget): after its target in
// the list, and after the name of its target cell, so that a screen reader says it too.
inline constexpr std::string_view kRelativeTargetMark = "kein vollständiger Pfad";

// What a screen reader says of the cell being edited: "Pfad auf diesem PC, Regel 2" for the
// second column of the second rule row (row counts from 0); the target cell of a refused rule
// adds ", " + kRelativeTargetMark.
std::string RuleCellName(int column, std::size_t row, bool refused = false);

// Where the cell editor lies so that its text is exactly where the list draws the cell's text,
// at every DPI. cell: the cell's rectangle in the list (the first column's: its label, right of
// the row's image), with the grid lines on its right and bottom edges; lineHeight: the height
// of a line in the list's font; editorTextLeft, editorTextTop: where the editor draws its text
// inside itself (its formatting rectangle, the margin included).
TRect CellEditorRect(const TRect& cell, int column, int lineHeight, int editorTextLeft,
                     int editorTextTop);

class TRuleGrid {
public:
  struct TRow {
    std::string From;  // "Pfad auf dem Quellrechner"
    std::string To;    // "Pfad auf diesem PC"
  };

  // One empty rule row, as the grid starts.
  TRuleGrid();

  // Replaces every row by the given rules (a newly opened package's proposal); at least one
  // row remains, empty when there is no rule.
  void SetRules(const std::vector<TPathRule>& rules);

  const std::vector<TRow>& Rows() const { return FRows; }
  std::size_t Current() const { return FCurrent; }
  void SetCurrent(std::size_t row);
  void SetCell(std::size_t row, int column, std::string text);

  // "Regel hinzufügen": a new last row with the package's source home (empty without a
  // package) and this computer's home, made the current row.
  void AddRule(std::string sourceHome, std::string home);
  // "Regel entfernen": the current row goes and the rows below move up; the only row is
  // emptied instead, so that one rule row always remains.
  void RemoveRule();

  // Whether the row is a rule whose target the import refuses (HasRelativeTarget).
  bool Refused(std::size_t row) const;
  // What the list shows in a cell: its text; a refused rule's target as
  // "⚠ " + text + "  (" + kRelativeTargetMark + ")", as the session list marks a missing folder.
  std::string CellText(std::size_t row, int column) const;

  // The rules of the rows whose both cells are not blank (blanks and control characters at
  // either end do not count), with the texts as they stand, in row order.
  std::vector<TPathRule> Rules() const;

private:
  std::vector<TRow> FRows;
  std::size_t FCurrent = 0;
};
