// Mappenzug.exe, the program our users start: the main window, opened on a package named on
// the command line.
#include <windows.h>
#include <commctrl.h>

#include "system/environment.h"
#include "ui/dialogs_win.h"
#include "ui/uHaupt.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int show) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_TAB_CLASSES |
                                                     ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
  ::InitCommonControlsEx(&controls);
  try {
    TMainForm form;
    ::ShowWindow(form.Handle(), show);
    form.OpenFromCommandLine(CommandLineArguments());
    return RunMessageLoop(form);
  } catch (const std::exception& e) {
    // A failure while starting ends the program after it was shown.
    ShowErrorBox(nullptr, e.what());
    return 1;
  }
}
