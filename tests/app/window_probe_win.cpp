// mz_window_probe: looks at Mappenzug.exe's window from another process, as a user looks at it
// after starting the program: waits for the main window and until its session list is filled,
// prints the number of rows, then closes it as a user does.
// Exit code 0 when it saw the filled window, 1 when it did not within a minute.
#include <windows.h>
#include <commctrl.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "system/wide_win.h"
#include "view/window_texts.h"

namespace {

// The session list of the shown tab: the one visible list view of the window.
HWND VisibleList(HWND window) {
  HWND found = nullptr;
  ::EnumChildWindows(
      window,
      [](HWND child, LPARAM data) -> BOOL {
        wchar_t name[32] = {};
        ::GetClassNameW(child, name, 32);
        if (std::wstring_view(name) != WC_LISTVIEWW || !::IsWindowVisible(child)) return TRUE;
        *reinterpret_cast<HWND*>(data) = child;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

}  // namespace

int main() {
  const std::wstring caption = ToWide(std::string(kMainCaption));
  const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  HWND window = nullptr;
  LRESULT rows = 0;
  while (std::chrono::steady_clock::now() < end) {
    window = ::FindWindowW(nullptr, caption.c_str());
    const HWND list = window && ::IsWindowVisible(window) ? VisibleList(window) : nullptr;
    rows = list ? ::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) : 0;
    if (rows > 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (rows <= 0) {
    std::printf(window ? "the window's list stayed empty\n" : "no window\n");
    return 1;
  }
  std::printf("rows: %d\n", static_cast<int>(rows));
  std::fflush(stdout);
  ::PostMessageW(window, WM_CLOSE, 0, 0);
  return 0;
}
