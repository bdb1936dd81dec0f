// The window's speed under Wine: the time from the process's start to the filled export list,
// and the time of one keystroke in the search box (the list rebuilt and painted), as a user
// types a word and deletes it again. Prints "start_ms N", "rows N" and "keystroke_ms N" (the
// median keystroke). Given a package as its argument, also the import tab's figures: the time to
// open it (description, rules, accounts, preview, list painted) and of one keystroke in a rule
// cell (new mapper, whole preview, list rebuilt and painted): "open_ms N", "import_rows N" and
// "rule_keystroke_ms N".
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "system/environment.h"
#include "system/wide_win.h"
#include "ui/export_tab_win.h"
#include "ui/import_tab_win.h"
#include "ui/uHaupt.h"

namespace {

void Pump() {
  MSG message;
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
}

using TClock = std::chrono::steady_clock;

double MillisecondsSince(TClock::time_point start) {
  return std::chrono::duration<double, std::milli>(TClock::now() - start).count();
}

double Median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// Types a word into a control and deletes it again; the median time of one keystroke until
// the list has been painted.
double KeystrokeMedian(HWND edit, HWND list, const std::wstring& word, bool asCharacters) {
  std::vector<double> times;
  const auto keystroke = [&](const std::wstring& text, wchar_t character) {
    const auto start = TClock::now();
    if (asCharacters) {
      ::SendMessageW(edit, WM_CHAR, character, 1);
    } else {
      ::SetWindowTextW(edit, text.c_str());  // one change: the list is rebuilt
    }
    ::UpdateWindow(list);
    Pump();
    times.push_back(MillisecondsSince(start));
  };
  for (std::size_t n = 1; n <= word.size(); ++n) keystroke(word.substr(0, n), word[n - 1]);
  for (std::size_t n = word.size(); n-- > 0;) keystroke(word.substr(0, n), L'\b');
  return Median(times);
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

  std::printf("keystroke_ms %.2f\n",
              KeystrokeMedian(form.Control(kIdSearch), list, L"bericht", false));

  const std::vector<std::string> args = CommandLineArguments();
  if (args.empty()) return 0;
  ::SendMessageW(form.Control(kIdTabs), TCM_SETCURFOCUS, 1, 0);
  Pump();
  const HWND importList = form.Control(kIdImportList);
  const auto start = TClock::now();
  form.OpenPackage(args[0]);
  ::UpdateWindow(importList);
  Pump();
  std::printf("open_ms %.1f\n", MillisecondsSince(start));
  std::printf("import_rows %d\n",
              static_cast<int>(::SendMessageW(importList, LVM_GETITEMCOUNT, 0, 0)));
  const HWND editor = form.Control(kIdRuleEditor);
  ::SendMessageW(editor, EM_SETSEL, 0, -1);
  std::printf("rule_keystroke_ms %.2f\n", KeystrokeMedian(editor, importList, L"C:\\Neu", true));
  return 0;
}
