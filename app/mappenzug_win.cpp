// Mappenzug.exe, the program our users start: the main window, opened on a package named on
// the command line.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "system/handle_win.h"
#include "system/wide_win.h"
#include "ui/dialogs_win.h"
#include "ui/uHaupt.h"

namespace {

std::vector<std::string> Arguments() {
  int count = 0;
  TLocalMemory<wchar_t**> wide(::CommandLineToArgvW(::GetCommandLineW(), &count));
  std::vector<std::string> args;
  if (!wide) return args;
  for (int i = 1; i < count; ++i) args.push_back(FromWide(wide.Get()[i]));
  return args;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int show) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_TAB_CLASSES |
                                                     ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
  ::InitCommonControlsEx(&controls);
  try {
    TMainForm form;
    ::ShowWindow(form.Handle(), show);
    form.OpenFromCommandLine(Arguments());
    return RunMessageLoop(form);
  } catch (const std::exception& e) {
    // A failure while starting ends the program after it was shown.
    ShowErrorBox(nullptr, e.what());
    return 1;
  }
}
