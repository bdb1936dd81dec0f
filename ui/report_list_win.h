#pragma once
// A report list view whose rows live in a model: the list is virtual and asks for the texts of
// the rows it shows, so a new set of rows costs one message, whatever their number. For lists
// that only show (the relink tab's plan); the session lists with ticks are TCheckListView.
#include <windows.h>

#include <cstddef>
#include <functional>
#include <string>

struct TReportListModel {
  std::function<std::size_t()> RowCount;
  std::function<std::string(std::size_t row, std::size_t column)> Cell;
};

class TReportListView {
public:
  // Makes AList, a report list view created with LVS_OWNERDATA, show the model's rows, whole
  // rows selected.
  TReportListView(HWND AList, TReportListModel AModel);

  HWND Handle() const { return FList; }
  void AddColumn(std::string_view caption, int width);
  // The model's rows changed: the list shows their new number and asks for every text anew.
  void Reload();
  // Handles the list's notifications; true when result is the answer.
  bool OnNotify(NMHDR& header, LRESULT& result);

private:
  HWND FList;
  TReportListModel FModel;
  std::wstring FCellText;  // the text handed to the list for the cell it asked for
};
