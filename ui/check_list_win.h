#pragma once
// A report list view with a check box per row whose rows and ticks live in a model: the list is
// virtual and asks for the texts and ticks of the rows it shows, so a new set of rows costs one
// message, whatever their number. Both tabs' session lists are of this kind.
#include <windows.h>
#include <commctrl.h>

#include <cstddef>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "view/list_order.h"

struct TCheckListModel {
  std::function<std::size_t()> RowCount;
  std::function<std::string(std::size_t row, std::size_t column)> Cell;
  // The session a row shows, which the selection and the focus follow when the rows change.
  std::function<std::string(std::size_t row)> RowId;
  // A click on a column's header: the model sorts by it (or the other way) and tells its order.
  std::function<void(int column)> SortByColumn;
  std::function<TListOrder()> Order;
  std::function<bool(std::size_t row)> IsTicked;
  std::function<void(std::size_t row, bool ticked)> SetTicked;
  // After the user ticked or unticked rows, or clicked the list.
  std::function<void()> Changed;
};

class TCheckListView {
public:
  // Makes AList, a report list view created with LVS_OWNERDATA, show the model's rows with
  // check boxes, whole rows selected. Space ticks or unticks the selected rows (or the focused
  // one), Ctrl+A selects every row, a click on a column's header sorts by it, and typing a
  // title's first letters goes to its row.
  TCheckListView(HWND AList, TCheckListModel AModel);
  ~TCheckListView();
  TCheckListView(const TCheckListView&) = delete;
  TCheckListView& operator=(const TCheckListView&) = delete;

  HWND Handle() const { return FList; }
  void AddColumn(std::string_view caption, int width);
  // The model's rows changed: the list shows their new number and asks for every text anew;
  // the selection and the focus stay on the sessions they were on, and leave those no longer
  // listed.
  void Reload();
  // The header's sort arrow on the model's sorted column.
  void ShowOrder();
  // Only the ticks changed.
  void RedrawTicks();

  // Handles the list's notifications; true when result is the answer.
  bool OnNotify(NMHDR& header, LRESULT& result);

private:
  static LRESULT CALLBACK ListProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                   UINT_PTR id, DWORD_PTR self);
  // The rows in state (LVNI_SELECTED, LVNI_FOCUSED), in order.
  std::vector<int> Rows(UINT state) const;
  // Puts state (LVIS_SELECTED, LVIS_FOCUSED) on row, or on every row when row is -1; takes
  // the states of mask that state leaves out off.
  void SetRowState(int row, UINT state, UINT mask = 0);
  // The sessions of the rows in state, as the list showed them before the model changed.
  std::set<std::string> IdsOfRows(UINT state) const;
  // The row the typed text names, from the start the list asks from; -1 for none.
  int FindRow(const NMLVFINDITEMW& find) const;
  void Toggle(const std::vector<int>& rows);

  HWND FList;
  TCheckListModel FModel;
  std::wstring FCellText;  // the text handed to the list for the cell it asked for
  // The session of each row as last loaded: the model has changed its rows when Reload comes.
  std::vector<std::string> FRowIds;
};
