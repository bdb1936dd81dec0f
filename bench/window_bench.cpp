// The window's speed under Wine: the time from the process's start to the filled export list,
// and the time of one keystroke in the search box (the list rebuilt and painted), as a user
// types a word and deletes it again. Prints "start_ms N", "rows N" and "keystroke_ms N" (the
// median keystroke).
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "ui/uHaupt.h"

namespace {

void Pump() {
  MSG message;
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
}

double MillisecondsSinceProcessStart() {
  FILETIME created, exited, kernel, user, now;
  ::GetProcessTimes(::GetCurrentProcess(), &created, &exited, &kernel, &user);
  ::GetSystemTimeAsFileTime(&now);
  const auto ticks = [](const FILETIME& t) {
    return (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
  };
  return static_cast<double>(ticks(now) - ticks(created)) / 10000.0;
}

}  // namespace

int main() {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_TAB_CLASSES |
                                                     ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
  ::InitCommonControlsEx(&controls);
  TMainForm form;
  ::ShowWindow(form.Handle(), SW_SHOW);
  const HWND list = form.Control(kIdExportList);
  ::UpdateWindow(list);
  Pump();
  std::printf("start_ms %.1f\n", MillisecondsSinceProcessStart());
  std::printf("rows %d\n", static_cast<int>(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)));

  const HWND search = form.Control(kIdSearch);
  const std::wstring word = L"bericht";
  std::vector<std::wstring> texts;
  for (std::size_t n = 1; n <= word.size(); ++n) texts.push_back(word.substr(0, n));
  for (std::size_t n = word.size(); n-- > 0;) texts.push_back(word.substr(0, n));
  std::vector<double> times;
  for (const std::wstring& text : texts) {
    const auto start = std::chrono::steady_clock::now();
    ::SetWindowTextW(search, text.c_str());  // one change: the list is rebuilt
    ::UpdateWindow(list);                    // and painted
    Pump();
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  std::printf("keystroke_ms %.2f\n", times[times.size() / 2]);
  return 0;
}
