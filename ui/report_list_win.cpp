#include "ui/report_list_win.h"

#include <commctrl.h>

#include "system/wide_win.h"
#include "ui/controls_win.h"

TReportListView::TReportListView(HWND AList, TReportListModel AModel)
    : FList(AList), FModel(std::move(AModel)) {
  ::SendMessageW(FList, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                 LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
}

void TReportListView::AddColumn(std::string_view caption, int width) {
  AddListColumn(FList, caption, width);
}

void TReportListView::Reload() { ReloadVirtualList(FList, FModel.RowCount()); }

bool TReportListView::OnNotify(NMHDR& header, LRESULT& result) {
  switch (header.code) {
    case LVN_GETDISPINFOW: {
      LVITEMW& item = reinterpret_cast<NMLVDISPINFOW&>(header).item;
      if (item.iItem < 0 || static_cast<std::size_t>(item.iItem) >= FModel.RowCount()) return true;
      if (item.mask & LVIF_TEXT) {
        FCellText = ToWide(FModel.Cell(static_cast<std::size_t>(item.iItem),
                                       static_cast<std::size_t>(item.iSubItem)));
        item.pszText = FCellText.data();
      }
      result = 0;
      return true;
    }
    case NM_SETFOCUS:
      // Reached by Tab, the list shows where the focus is: on its first row unless a row has
      // it already.
      if (FModel.RowCount() > 0 &&
          ::SendMessageW(FList, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED) < 0) {
        LVITEMW item{};
        item.state = LVIS_FOCUSED;
        item.stateMask = LVIS_FOCUSED;
        ::SendMessageW(FList, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&item));
      }
      return false;
    default:
      return false;
  }
}
