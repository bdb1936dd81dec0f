#include "ui/report_list_win.h"

#include <commctrl.h>

#include "system/wide_win.h"

TReportListView::TReportListView(HWND list, TReportListModel model)
    : FList(list), FModel(std::move(model)) {
  ::SendMessageW(FList, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                 LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
}

void TReportListView::AddColumn(const std::string& caption, int width) {
  const std::wstring text = ToWide(caption);
  LVCOLUMNW column{};
  column.mask = LVCF_TEXT | LVCF_WIDTH;
  column.pszText = const_cast<wchar_t*>(text.c_str());
  column.cx = width;
  const auto count = ::SendMessageW(reinterpret_cast<HWND>(::SendMessageW(FList, LVM_GETHEADER, 0, 0)),
                                    HDM_GETITEMCOUNT, 0, 0);
  ::SendMessageW(FList, LVM_INSERTCOLUMNW, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(&column));
}

void TReportListView::Reload() {
  ::SendMessageW(FList, WM_SETREDRAW, FALSE, 0);
  ::SendMessageW(FList, LVM_SETITEMCOUNT, FModel.RowCount(), 0);
  ::SendMessageW(FList, WM_SETREDRAW, TRUE, 0);
  ::InvalidateRect(FList, nullptr, TRUE);
}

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
