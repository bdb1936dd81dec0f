#include "ui/check_list_win.h"

#include <commctrl.h>

#include "system/wide_win.h"
#include "ui/controls_win.h"

namespace {

constexpr int kUnchecked = 1;  // state image indexes of a list with check boxes
constexpr int kChecked = 2;

}  // namespace

namespace {

constexpr UINT_PTR kSubclassId = 1;

}  // namespace

TCheckListView::TCheckListView(HWND AList, TCheckListModel AModel)
    : FList(AList), FModel(std::move(AModel)) {
  // The list's own Space would select the focused row alone, so that a second Space could no
  // longer untick what Ctrl+A and the first one ticked: the keys are handled before it.
  ::SetWindowSubclass(FList, ListProc, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
  ::SendMessageW(FList, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                 LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
  // The ticks live in the model; the control asks for them.
  ::SendMessageW(FList, LVM_SETCALLBACKMASK, LVIS_STATEIMAGEMASK, 0);
}

void TCheckListView::AddColumn(std::string_view caption, int width) {
  AddListColumn(FList, caption, width);
}

void TCheckListView::Reload() {
  const std::set<std::string> selected = IdsOfRows(LVNI_SELECTED);
  const std::set<std::string> focused = IdsOfRows(LVNI_FOCUSED);
  const std::vector<int> focusedBefore = Rows(LVNI_FOCUSED);
  // A virtual list keeps its states by row number, which now belongs to another session.
  SetRowState(-1, 0, LVIS_SELECTED | LVIS_FOCUSED);
  FRowIds.clear();
  for (std::size_t row = 0; row < FModel.RowCount(); ++row) FRowIds.push_back(FModel.RowId(row));
  ReloadVirtualList(FList, FRowIds.size());
  const auto rowId = [this](std::size_t row) { return FRowIds[row]; };
  for (const std::size_t row : RowsWithIds(FRowIds.size(), rowId, selected))
    SetRowState(static_cast<int>(row), LVIS_SELECTED);
  for (const std::size_t row : RowsWithIds(FRowIds.size(), rowId, focused)) {
    SetRowState(static_cast<int>(row), LVIS_FOCUSED);
    // Shift+click and Shift+arrows extend the selection from there.
    ::SendMessageW(FList, LVM_SETSELECTIONMARK, 0, static_cast<LPARAM>(row));
    // The focused session moved (filter, sort): the list goes along, else it stays where the
    // user scrolled it.
    if (focusedBefore != std::vector<int>{static_cast<int>(row)})
      ::SendMessageW(FList, LVM_ENSUREVISIBLE, row, FALSE);
  }
}

std::set<std::string> TCheckListView::IdsOfRows(UINT state) const {
  std::set<std::string> ids;
  for (const int row : Rows(state))
    if (static_cast<std::size_t>(row) < FRowIds.size())
      ids.insert(FRowIds[static_cast<std::size_t>(row)]);
  return ids;
}

void TCheckListView::ShowOrder() {
  const HWND header = reinterpret_cast<HWND>(::SendMessageW(FList, LVM_GETHEADER, 0, 0));
  const TListOrder order = FModel.Order();
  const int columns = static_cast<int>(::SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
  for (int column = 0; column < columns; ++column) {
    HDITEMW item{};
    item.mask = HDI_FORMAT;
    ::SendMessageW(header, HDM_GETITEMW, static_cast<WPARAM>(column),
                   reinterpret_cast<LPARAM>(&item));
    item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
    if (column == order.Column) item.fmt |= order.Descending ? HDF_SORTDOWN : HDF_SORTUP;
    ::SendMessageW(header, HDM_SETITEMW, static_cast<WPARAM>(column),
                   reinterpret_cast<LPARAM>(&item));
  }
}

int TCheckListView::FindRow(const NMLVFINDITEMW& find) const {
  if (!(find.lvfi.flags & (LVFI_STRING | LVFI_PARTIAL)) || !find.lvfi.psz) return -1;
  const std::size_t count = FModel.RowCount();
  const auto start = find.iStart >= 0 && static_cast<std::size_t>(find.iStart) < count
                         ? static_cast<std::size_t>(find.iStart)
                         : 0;
  const std::optional<std::size_t> row = FindRowByPrefix(
      count, [this](std::size_t r) { return FModel.Cell(r, 0); }, FromWide(find.lvfi.psz), start);
  return row ? static_cast<int>(*row) : -1;
}

void TCheckListView::RedrawTicks() { ::InvalidateRect(FList, nullptr, FALSE); }

std::vector<int> TCheckListView::Rows(UINT state) const {
  std::vector<int> rows;
  for (int row = -1; (row = static_cast<int>(::SendMessageW(
                          FList, LVM_GETNEXTITEM, static_cast<WPARAM>(row), state))) >= 0;)
    rows.push_back(row);
  return rows;
}

void TCheckListView::SetRowState(int row, UINT state, UINT mask) {
  LVITEMW item{};
  item.state = state;
  item.stateMask = state | mask;
  ::SendMessageW(FList, LVM_SETITEMSTATE, static_cast<WPARAM>(row),
                 reinterpret_cast<LPARAM>(&item));
}

TCheckListView::~TCheckListView() {
  if (::IsWindow(FList)) ::RemoveWindowSubclass(FList, ListProc, kSubclassId);
}

LRESULT CALLBACK TCheckListView::ListProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                          UINT_PTR, DWORD_PTR self) {
  auto* view = reinterpret_cast<TCheckListView*>(self);
  switch (message) {
    case WM_KEYDOWN:
      if (wParam == VK_SPACE) {
        // The selected rows, or the focused one when none is selected.
        std::vector<int> rows = view->Rows(LVNI_SELECTED);
        if (rows.empty()) rows = view->Rows(LVNI_FOCUSED);
        view->Toggle(rows);
        view->FModel.Changed();
        return 0;
      }
      if (wParam == 'A' && IsKeyDown(VK_CONTROL) && !IsKeyDown(VK_MENU)) {
        view->SetRowState(-1, LVIS_SELECTED);
        return 0;
      }
      break;
    case WM_CHAR:
      // Not a search for a row beginning with a blank.
      if (wParam == L' ') return 0;
      break;
    case WM_NCDESTROY:
      ::RemoveWindowSubclass(window, ListProc, kSubclassId);
      break;
    default:
      break;
  }
  return ::DefSubclassProc(window, message, wParam, lParam);
}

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
      result = 0;
      return true;
    }
    case NM_CLICK: {
      auto& click = reinterpret_cast<NMITEMACTIVATE&>(header);
      LVHITTESTINFO hit{};
      hit.pt = click.ptAction;
      ::SendMessageW(FList, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit));
      if (hit.iItem >= 0 && (hit.flags & LVHT_ONITEMSTATEICON)) Toggle({hit.iItem});
      FModel.Changed();
      result = 0;
      return true;
    }
    case LVN_COLUMNCLICK: {
      const int column = reinterpret_cast<NMLISTVIEW&>(header).iSubItem;
      FModel.SortByColumn(column);
      Reload();
      ShowOrder();
      result = 0;
      return true;
    }
    case LVN_ODFINDITEMW:
      result = FindRow(reinterpret_cast<NMLVFINDITEMW&>(header));
      return true;
    case NM_SETFOCUS:
      // Reached by Tab, the list shows where the focus is: on its first row unless a row has
      // it already.
      if (FModel.RowCount() > 0 && Rows(LVNI_FOCUSED).empty()) SetRowState(0, LVIS_FOCUSED);
      return false;
    default:
      return false;
  }
}
