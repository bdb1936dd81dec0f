#pragma once
// The import tab's rule grid on the screen. Win32 has no editable grid, so it is built from two
// standard controls: a report list view with grid lines (the fixed header row, columns the user
// widens with the mouse, the current row selected) and one edit control that always lies open
// over the current cell. Every keystroke in it goes straight into the rule rows; Tab and
// Shift+Tab move to the next and previous cell and leave the grid after its last and before
// its first cell; Up and Down change the row; Left and Right cross into the other column at
// the ends of the text; Enter ends the edit as in every grid: the cell keeps its text and the
// owner decides where the focus goes, so Enter never presses the page's default button from
// inside a cell. A rule whose target the import refuses shows its mark in the list and its
// editor's text in red. Screen readers read the list's rows with their column names, and the
// editor by a label that names its column and rule, kept just before it in the tab order as
// Windows looks for labels.
#include <windows.h>
#include <commctrl.h>

#include <cstddef>
#include <functional>

#include "system/handle_win.h"
#include "view/rule_grid.h"

struct TImageListTraits {
  using Type = HIMAGELIST;
  static Type Empty() { return nullptr; }
  static void Close(Type h) { ::ImageList_Destroy(h); }
};
using TImageListHandle = THandle<TImageListTraits>;

class TRuleGridView {
public:
  // Creates the list (AListId) as a child of AParent, with the label and editor (AEditorId)
  // inside it, for ARows, which must outlive the view. AEdited runs after every change the user
  // makes to a cell's text, not after changes made by the program; AConfirmed runs when Enter
  // ends the edit of a cell.
  TRuleGridView(HWND AParent, int AListId, int AEditorId, TRuleGrid& ARows, int ADpi,
                std::function<void()> AEdited, std::function<void()> AConfirmed);
  ~TRuleGridView();
  TRuleGridView(const TRuleGridView&) = delete;
  TRuleGridView& operator=(const TRuleGridView&) = delete;

  HWND List() const { return FList; }
  HWND Editor() const { return FEditor; }

  // Rows 22 pixels high at 96 DPI, grid line included.
  void ApplyDpi(int dpi);
  // Shows the rows anew after the program changed them (a new package's rules, a row added or
  // removed), with the editor on the rows' current row.
  void Reload();
  // Makes (row, column) the current cell; the editor goes there with its text selected.
  void MoveTo(std::size_t row, int column);
  int CurrentColumn() const { return FColumn; }

private:
  static LRESULT CALLBACK ListProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                   UINT_PTR id, DWORD_PTR self);
  static LRESULT CALLBACK EditorProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                     UINT_PTR id, DWORD_PTR self);
  LRESULT OnListMessage(UINT message, WPARAM wParam, LPARAM lParam);
  bool OnEditorKey(WPARAM key);
  void LeaveGrid(bool backwards);
  void EditorChanged();
  void PlaceEditor();
  void SetItemText(std::size_t row, int column, const std::string& text);
  // Both cells of the row as the list shows them, and the editor's name for a screen reader.
  void ShowRow(std::size_t row);

  TRuleGrid& FRows;
  std::function<void()> FEdited;
  std::function<void()> FConfirmed;
  HWND FList = nullptr;
  HWND FLabel = nullptr;
  HWND FEditor = nullptr;
  TImageListHandle FRowHeight;  // rows take the height of the list's small images
  int FLineHeight = 0;          // of the list's font
  int FColumn = 0;
  bool FSettingText = false;  // the program, not the user, changes the editor's text
};
