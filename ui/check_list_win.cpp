#include "ui/check_list_win.h"

#include <commctrl.h>

#include "system/wide_win.h"

namespace {

constexpr int kUnchecked = 1;  // state image indexes of a list with check boxes
constexpr int kChecked = 2;

}  // namespace

TCheckListView::TCheckListView(HWND list, TCheckListModel model)
    : FList(list), FModel(std::move(model)) {
  ::SendMessageW(FList, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                 LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
  // The ticks live in the model; the control asks for them.
  ::SendMessageW(FList, LVM_SETCALLBACKMASK, LVIS_STATEIMAGEMASK, 0);
}

void TCheckListView::AddColumn(const std::string& caption, int width) {
  const std::wstring text = ToWide(caption);
  LVCOLUMNW column{};
  column.mask = LVCF_TEXT | LVCF_WIDTH;
  column.pszText = const_cast<wchar_t*>(text.c_str());
  column.cx = width;
  const auto count = ::SendMessageW(reinterpret_cast<HWND>(::SendMessageW(FList, LVM_GETHEADER, 0, 0)),
                                    HDM_GETITEMCOUNT, 0, 0);
  ::SendMessageW(FList, LVM_INSERTCOLUMNW, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(&column));
}

void TCheckListView::Reload() {
  ::SendMessageW(FList, WM_SETREDRAW, FALSE, 0);
  ::SendMessageW(FList, LVM_SETITEMCOUNT, FModel.RowCount(), 0);
  ::SendMessageW(FList, WM_SETREDRAW, TRUE, 0);
  ::InvalidateRect(FList, nullptr, TRUE);
}

void TCheckListView::RedrawTicks() { ::InvalidateRect(FList, nullptr, FALSE); }

void TCheckListView::Toggle(const std::vector<int>& rows) {
  if (rows.empty()) return;
  const bool tick = !FModel.IsTicked(static_cast<std::size_t>(rows.front()));
  for (const int row : rows) {
    FModel.SetTicked(static_cast<std::size_t>(row), tick);
    ::SendMessageW(FList, LVM_REDRAWITEMS, static_cast<WPARAM>(row), row);
    // Screen readers learn of the new state as of any list view's tick.
    ::NotifyWinEvent(EVENT_OBJECT_STATECHANGE, FList, OBJID_CLIENT, row + 1);
  }
}

bool TCheckListView::OnNotify(NMHDR& header, LRESULT& result) {
  switch (header.code) {
    case LVN_GETDISPINFOW: {
      LVITEMW& item = reinterpret_cast<NMLVDISPINFOW&>(header).item;
      if (item.iItem < 0 || static_cast<std::size_t>(item.iItem) >= FModel.RowCount()) return true;
      const auto row = static_cast<std::size_t>(item.iItem);
      if (item.mask & LVIF_TEXT) {
        FCellText = ToWide(FModel.Cell(row, static_cast<std::size_t>(item.iSubItem)));
        item.pszText = FCellText.data();
      }
      if (item.mask & LVIF_STATE) {
        item.state = INDEXTOSTATEIMAGEMASK(FModel.IsTicked(row) ? kChecked : kUnchecked);
        item.stateMask |= LVIS_STATEIMAGEMASK;
      }
      return true;
    }
    case NM_CLICK: {
      auto& click = reinterpret_cast<NMITEMACTIVATE&>(header);
      LVHITTESTINFO hit{};
      hit.pt = click.ptAction;
      ::SendMessageW(FList, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit));
      if (hit.iItem >= 0 && (hit.flags & LVHT_ONITEMSTATEICON)) Toggle({hit.iItem});
      FModel.Changed();
      return true;
    }
    case LVN_KEYDOWN: {
      if (reinterpret_cast<NMLVKEYDOWN&>(header).wVKey != VK_SPACE) return false;
      std::vector<int> rows;
      for (int row = -1;
           (row = static_cast<int>(::SendMessageW(FList, LVM_GETNEXTITEM, static_cast<WPARAM>(row),
                                                  LVNI_SELECTED))) >= 0;)
        rows.push_back(row);
      Toggle(rows);
      FModel.Changed();
      result = 0;
      return true;
    }
    default:
      return false;
  }
}
