#include "ui/rule_grid_win.h"

#include "system/handle_win.h"
#include "system/wide_win.h"
#include "ui/controls_win.h"
#include "view/layout.h"

namespace {

constexpr UINT_PTR kSubclassId = 1;

void SelectAll(HWND edit) { ::SendMessageW(edit, EM_SETSEL, 0, -1); }

}  // namespace

TRuleGridView::TRuleGridView(HWND AParent, int AListId, int AEditorId, TRuleGrid& ARows, int ADpi,
                             std::function<void()> AEdited, std::function<void()> AConfirmed)
    : FRows(ARows), FEdited(std::move(AEdited)), FConfirmed(std::move(AConfirmed)) {
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  // Not a tab stop itself: the dialog keys reach the editor inside it.
  FList =
      ::CreateWindowExW(WS_EX_CLIENTEDGE | WS_EX_CONTROLPARENT, WC_LISTVIEWW, L"",
                        WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS |
                            LVS_SHAREIMAGELISTS | LVS_NOSORTHEADER,
                        0, 0, 0, 0, AParent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(AListId)),
                        instance, nullptr);
  ::SendMessageW(FList, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                 LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
  for (std::size_t i = 0; i < kRuleColumns.size(); ++i) {
    const std::wstring caption = ToWide(kRuleColumns[i]);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.pszText = const_cast<wchar_t*>(caption.c_str());
    column.cx = Scale(380, ADpi);
    ::SendMessageW(FList, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&column));
  }
  // Created in this order, the label comes just before the editor, where Windows looks for the
  // label of an edit control; it is never shown.
  FLabel = ::CreateWindowExW(0, WC_STATICW, L"", WS_CHILD | SS_NOPREFIX, 0, 0, 0, 0, FList, nullptr,
                             instance, nullptr);
  FEditor = ::CreateWindowExW(
      0, WC_EDITW, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 0, 0, 0, 0, FList,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(AEditorId)), instance, nullptr);
  ::SetWindowSubclass(FList, ListProc, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
  ::SetWindowSubclass(FEditor, EditorProc, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
  ApplyDpi(ADpi);
  Reload();
}

// Both subclasses hold this as a raw pointer, so they must go before the object does; a later
// message would call into a freed view.
TRuleGridView::~TRuleGridView() {
  // The window may outlive the view only while it is being torn down.
  if (::IsWindow(FEditor)) ::RemoveWindowSubclass(FEditor, EditorProc, kSubclassId);
  if (::IsWindow(FList)) ::RemoveWindowSubclass(FList, ListProc, kSubclassId);
}

void TRuleGridView::ApplyDpi(int dpi) {
  // The list adds a pixel for the grid line below each row.
  TImageListHandle images(::ImageList_Create(1, Scale(22, dpi) - 1, ILC_COLOR32, 1, 0));
  ::SendMessageW(FList, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images.Get()));
  FRowHeight = std::move(images);
  // The window's font has just come with WM_SETFONT, which set the editor's margins from it;
  // a narrow fixed one keeps the editor inside its cell at every DPI.
  ::SendMessageW(FEditor, EM_SETMARGINS, EC_LEFTMARGIN, MAKELPARAM(2, 0));
  TEXTMETRICW metrics{};
  {
    const TWindowDc dc(FList, reinterpret_cast<HGDIOBJ>(::SendMessageW(FList, WM_GETFONT, 0, 0)));
    ::GetTextMetricsW(dc.Get(), &metrics);
  }
  FLineHeight = metrics.tmHeight;
  PlaceEditor();
}

void TRuleGridView::Reload() {
  ::SendMessageW(FList, WM_SETREDRAW, FALSE, 0);
  ::SendMessageW(FList, LVM_DELETEALLITEMS, 0, 0);
  const auto& rows = FRows.Rows();
  for (std::size_t row = 0; row < rows.size(); ++row) {
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = static_cast<int>(row);
    item.pszText = const_cast<wchar_t*>(L"");
    ::SendMessageW(FList, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    SetItemText(row, 0, FRows.CellText(row, 0));
    SetItemText(row, 1, FRows.CellText(row, 1));
  }
  ::SendMessageW(FList, WM_SETREDRAW, TRUE, 0);
  ::InvalidateRect(FList, nullptr, TRUE);
  MoveTo(FRows.Current(), FColumn);
}

void TRuleGridView::MoveTo(std::size_t row, int column) {
  FRows.SetCurrent(row);
  FColumn = column == 0 ? 0 : 1;
  const std::size_t current = FRows.Current();
  LVITEMW state{};
  state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  state.state = LVIS_SELECTED | LVIS_FOCUSED;
  ::SendMessageW(FList, LVM_SETITEMSTATE, current, reinterpret_cast<LPARAM>(&state));
  ::SendMessageW(FList, LVM_ENSUREVISIBLE, current, FALSE);
  const auto& cell = FRows.Rows()[current];
  FSettingText = true;
  SetWindowTextUtf8(FEditor, FColumn == 0 ? cell.From : cell.To);
  FSettingText = false;
  SetWindowTextUtf8(FLabel, RuleCellName(FColumn, current, FRows.Refused(current)));
  ::InvalidateRect(FEditor, nullptr, TRUE);
  PlaceEditor();
  SelectAll(FEditor);
}

void TRuleGridView::SetItemText(std::size_t row, int column, const std::string& text) {
  const std::wstring wide = ToWide(text);
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = const_cast<wchar_t*>(wide.c_str());
  ::SendMessageW(FList, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
}

void TRuleGridView::ShowRow(std::size_t row) {
  SetItemText(row, 0, FRows.CellText(row, 0));
  SetItemText(row, 1, FRows.CellText(row, 1));
  SetWindowTextUtf8(FLabel, RuleCellName(FColumn, row, FRows.Refused(row)));
  // Its colour follows whether the rule is refused.
  ::InvalidateRect(FEditor, nullptr, TRUE);
}

void TRuleGridView::PlaceEditor() {
  RECT cell{};
  cell.top = FColumn;
  cell.left = FColumn == 0 ? LVIR_LABEL : LVIR_BOUNDS;
  ::SendMessageW(FList, LVM_GETSUBITEMRECT, FRows.Current(), reinterpret_cast<LPARAM>(&cell));
  RECT header{};
  ::GetWindowRect(reinterpret_cast<HWND>(::SendMessageW(FList, LVM_GETHEADER, 0, 0)), &header);
  // A row scrolled under the header hides its editor until it is scrolled back.
  if (cell.top < header.bottom - header.top) {
    ::ShowWindow(FEditor, SW_HIDE);
    return;
  }
  RECT text{};
  ::SendMessageW(FEditor, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&text));
  const TRect editor = CellEditorRect({cell.left, cell.top, cell.right, cell.bottom}, FColumn,
                                      FLineHeight, text.left, text.top);
  ::SetWindowPos(FEditor, nullptr, editor.Left, editor.Top, editor.Width(), editor.Height(),
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void TRuleGridView::EditorChanged() {
  if (FSettingText) return;
  const std::string text = WindowText(FEditor);
  const std::size_t row = FRows.Current();
  FRows.SetCell(row, FColumn, text);
  // Either cell decides whether the row is a refused rule.
  ShowRow(row);
  ::SendMessageW(FList, LVM_ENSUREVISIBLE, row, FALSE);
  PlaceEditor();
  FEdited();
}

bool TRuleGridView::OnEditorKey(WPARAM key) {
  const std::size_t row = FRows.Current();
  const std::size_t rowCount = FRows.Rows().size();
  DWORD start = 0;
  DWORD end = 0;
  ::SendMessageW(FEditor, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                 reinterpret_cast<LPARAM>(&end));
  const auto length = static_cast<DWORD>(::GetWindowTextLengthW(FEditor));
  switch (key) {
    case VK_TAB: {
      if (IsKeyDown(VK_CONTROL)) return false;
      const bool backwards = IsKeyDown(VK_SHIFT);
      const std::size_t cell = row * 2 + static_cast<std::size_t>(FColumn);
      if (backwards ? cell == 0 : cell + 1 == rowCount * 2) {
        LeaveGrid(backwards);
      } else {
        const std::size_t next = backwards ? cell - 1 : cell + 1;
        MoveTo(next / 2, static_cast<int>(next % 2));
      }
      return true;
    }
    case VK_RETURN:
      FConfirmed();
      return true;
    case VK_UP:
      if (row > 0) MoveTo(row - 1, FColumn);
      return true;
    case VK_DOWN:
      if (row + 1 < rowCount) MoveTo(row + 1, FColumn);
      return true;
    case VK_LEFT:
      if (FColumn == 1 && start == 0 && end == 0 && !IsKeyDown(VK_SHIFT)) {
        MoveTo(row, 0);
        return true;
      }
      return false;
    case VK_RIGHT:
      if (FColumn == 0 && start == length && end == length && !IsKeyDown(VK_SHIFT)) {
        MoveTo(row, 1);
        return true;
      }
      return false;
    default:
      return false;
  }
}

void TRuleGridView::LeaveGrid(bool backwards) {
  // Through the dialog manager, so that Enter presses a button reached this way.
  FocusNextThroughDialogManager(FEditor, backwards);
}

LRESULT TRuleGridView::OnListMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      // A click picks the cell under the mouse; the list's own drag selection has no use here.
      LVHITTESTINFO hit{};
      hit.pt = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      ::SendMessageW(FList, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit));
      if (hit.iItem >= 0) MoveTo(static_cast<std::size_t>(hit.iItem), hit.iSubItem);
      FocusThroughDialogManager(FEditor);
      return 0;
    }
    case WM_SETFOCUS:
      ::SendMessageW(FList, LVM_ENSUREVISIBLE, FRows.Current(), FALSE);
      PlaceEditor();
      FocusThroughDialogManager(FEditor);
      return 0;
    case WM_CTLCOLOREDIT: {
      const LRESULT brush = ::DefSubclassProc(FList, message, wParam, lParam);
      if (reinterpret_cast<HWND>(lParam) == FEditor && FColumn == 1 &&
          FRows.Refused(FRows.Current()))
        ::SetTextColor(reinterpret_cast<HDC>(wParam), RGB(192, 0, 0));
      return brush;
    }
    case WM_COMMAND:
      if (reinterpret_cast<HWND>(lParam) == FEditor && HIWORD(wParam) == EN_CHANGE) {
        EditorChanged();
        return 0;
      }
      break;
    case WM_NOTIFY:
    case WM_VSCROLL:
    case WM_HSCROLL:
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
    case WM_SIZE: {
      // Scrolling and widening a column move the current cell; the editor follows.
      const LRESULT result = ::DefSubclassProc(FList, message, wParam, lParam);
      PlaceEditor();
      return result;
    }
    default:
      break;
  }
  return ::DefSubclassProc(FList, message, wParam, lParam);
}

LRESULT CALLBACK TRuleGridView::ListProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                         UINT_PTR, DWORD_PTR self) {
  if (message == WM_NCDESTROY) {
    ::RemoveWindowSubclass(window, ListProc, kSubclassId);
    return ::DefSubclassProc(window, message, wParam, lParam);
  }
  return reinterpret_cast<TRuleGridView*>(self)->OnListMessage(message, wParam, lParam);
}

LRESULT CALLBACK TRuleGridView::EditorProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                           UINT_PTR, DWORD_PTR self) {
  auto* view = reinterpret_cast<TRuleGridView*>(self);
  switch (message) {
    case WM_GETDLGCODE: {
      // Tab moves between the cells; the dialog keys take over only at the grid's ends. Enter
      // ends the cell's edit instead of pressing the default button.
      LRESULT code = ::DefSubclassProc(window, message, wParam, lParam) | DLGC_WANTTAB;
      const auto* msg = reinterpret_cast<const MSG*>(lParam);
      if (msg && (msg->message == WM_KEYDOWN || msg->message == WM_CHAR) &&
          msg->wParam == VK_RETURN)
        code |= DLGC_WANTALLKEYS;
      return code;
    }
    case WM_KEYDOWN:
      if (view->OnEditorKey(wParam)) return 0;
      break;
    case WM_CHAR:
      // The Tab and Enter handled above would only beep in a one-line edit.
      if (wParam == L'\t' || wParam == L'\r') return 0;
      break;
    case WM_NCDESTROY:
      ::RemoveWindowSubclass(window, EditorProc, kSubclassId);
      break;
    default:
      break;
  }
  return ::DefSubclassProc(window, message, wParam, lParam);
}
