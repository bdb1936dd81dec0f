#include "ui/controls_win.h"

#include <commctrl.h>

#include "system/wide_win.h"
#include "ui/resource_ids.h"

std::string WindowText(HWND window) {
  std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(
      ::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return FromWide(text);
}

void SetWindowTextUtf8(HWND window, std::string_view text) {
  ::SetWindowTextW(window, ToWide(text).c_str());
}

bool IsTicked(HWND checkBox) { return ::SendMessageW(checkBox, BM_GETCHECK, 0, 0) == BST_CHECKED; }

void ShowDropDownChoice(HWND box) {
  if ((::GetWindowLongPtrW(box, GWL_STYLE) & 3) != CBS_DROPDOWN) return;
  const auto index = ::SendMessageW(box, CB_GETCURSEL, 0, 0);
  if (index < 0) return;
  const auto length = ::SendMessageW(box, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length < 0) return;
  std::wstring entry(static_cast<std::size_t>(length) + 1, L'\0');
  ::SendMessageW(box, CB_GETLBTEXT, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(entry.data()));
  entry.resize(static_cast<std::size_t>(length));
  ::SetWindowTextW(box, entry.c_str());
}

// The high bit means "down", as of the message being handled; the low bit, the toggle state, is
// masked out.
bool IsKeyDown(int key) { return (::GetKeyState(key) & 0x8000) != 0; }

// Unlike a plain SetFocus, WM_NEXTDLGCTL also lets a dialog move its default button mark. TRUE
// says that wParam is a window.
void FocusThroughDialogManager(HWND control) {
  ::SendMessageW(::GetAncestor(control, GA_ROOT), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control),
                 TRUE);
}

// With FALSE, wParam is a direction. The step starts from the control that has the focus; the one
// given serves to find the top window.
void FocusNextThroughDialogManager(HWND control, bool backwards) {
  ::SendMessageW(::GetAncestor(control, GA_ROOT), WM_NEXTDLGCTL, backwards ? 1 : 0, FALSE);
}

void RegisterWindowClass(const wchar_t* name, WNDPROC proc, HICON icon, HICON smallIcon) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = proc;
  windowClass.hInstance = ::GetModuleHandleW(nullptr);
  windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hIcon = icon;
  windowClass.hIconSm = smallIcon;
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = name;
  ::RegisterClassExW(&windowClass);
}

HICON ProgramIcon(int size) {
  // LR_SHARED: the system keeps one copy per size for as long as the program runs, as it does
  // with the class icons it loads itself.
  const HANDLE icon = ::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_MAPPENZUG),
                                   IMAGE_ICON, size, size, LR_SHARED);
  if (icon) return static_cast<HICON>(icon);
  return ::LoadIconW(nullptr, IDI_APPLICATION);
}

TGdiHandle MakeWindowFont(int points, int dpi) {
  // A negative height means character height, not cell height: 9 points at 96 dpi give -12.
  return TGdiHandle(::CreateFontW(-::MulDiv(points, dpi, 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE,
                                  FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                  CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Segoe UI"));
}

void AddListColumn(HWND list, std::string_view caption, int width) {
  const std::wstring text = ToWide(caption);
  LVCOLUMNW column{};
  column.mask = LVCF_TEXT | LVCF_WIDTH;
  column.pszText = const_cast<wchar_t*>(text.c_str());
  column.cx = width;
  const auto count = ::SendMessageW(
      reinterpret_cast<HWND>(::SendMessageW(list, LVM_GETHEADER, 0, 0)), HDM_GETITEMCOUNT, 0, 0);
  ::SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(count),
                 reinterpret_cast<LPARAM>(&column));
}

void ReloadVirtualList(HWND list, std::size_t rows) {
  ::SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  ::SendMessageW(list, LVM_SETITEMCOUNT, rows, 0);
  ::SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  ::InvalidateRect(list, nullptr, TRUE);
}
