#pragma once
// A report list view with a check box per row whose rows and ticks live in a model: the list is
// virtual and asks for the texts and ticks of the rows it shows, so a new set of rows costs one
// message, whatever their number. Both tabs' session lists are of this kind.
#include <windows.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

struct TCheckListModel {
  std::function<std::size_t()> RowCount;
  std::function<std::string(std::size_t row, std::size_t column)> Cell;
  std::function<bool(std::size_t row)> IsTicked;
  std::function<void(std::size_t row, bool ticked)> SetTicked;
  // After the user ticked or unticked rows, or clicked the list.
  std::function<void()> Changed;
};

class TCheckListView {
public:
  // Makes list, a report list view created with LVS_OWNERDATA, show the model's rows with
  // check boxes, whole rows selected. Space ticks or unticks the selected rows (or the focused
  // one), Ctrl+A selects every row.
  TCheckListView(HWND list, TCheckListModel model);
  ~TCheckListView();
  TCheckListView(const TCheckListView&) = delete;
  TCheckListView& operator=(const TCheckListView&) = delete;

  HWND Handle() const { return FList; }
  void AddColumn(const std::string& caption, int width);
  // The model's rows changed: the list shows their new number and asks for every text anew.
  void Reload();
  // Only the ticks changed.
  void RedrawTicks();

  // Handles the list's notifications; true when result is the answer.
  bool OnNotify(NMHDR& header, LRESULT& result);

private:
  static LRESULT CALLBACK ListProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                   UINT_PTR id, DWORD_PTR self);
  // The rows in state (LVNI_SELECTED, LVNI_FOCUSED), in order.
  std::vector<int> Rows(UINT state) const;
  // Puts state (LVIS_SELECTED, LVIS_FOCUSED) on row, or on every row when row is -1.
  void SetRowState(int row, UINT state);
  void Toggle(const std::vector<int>& rows);

  HWND FList;
  TCheckListModel FModel;
  std::wstring FCellText;  // the text handed to the list for the cell it asked for
};
