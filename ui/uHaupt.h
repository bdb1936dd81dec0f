#pragma once
// The main window: the tabs "Exportieren", "Importieren" and "Umhängen", the busy state, the
// background job, the message dialogs, dropped files and the command line. Plain Win32 with the
// standard common controls, so keyboard users, screen readers and UI automation see a normal
// program. Everything it decides without a window comes from the portable view/ functions that
// the command line calls too.
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/control_id_win.h"

// The window's own control: the tab strip. The tabs' controls are in their headers.
inline constexpr TControlId kIdTabs{100};

// The system menu's entry "Über Mappenzug": a system command of our own, below the system's
// (0xF000 and up) and with the low four bits clear, as WM_SYSCOMMAND requires.
inline constexpr WPARAM kSysCommandAbout = 0x0010;

// What the window does outside itself, replaceable where a test must not start other programs.
struct TFormSeams {
  // Shows the new package in Explorer; by default "explorer.exe /select,"path"".
  std::function<void(const std::string& file)> ShowInExplorer;
  // Opens a file in the program Windows has for it (the guide, F1); by default the shell's
  // "open" verb.
  std::function<void(const std::string& file)> OpenFile;
};

class TMainForm {
public:
  // Resolves the storage locations, builds the window with its tabs (not yet shown) and scans
  // the local sessions. Raises TError when the scan fails.
  explicit TMainForm(TFormSeams ASeams = {});
  ~TMainForm();
  TMainForm(const TMainForm&) = delete;
  TMainForm& operator=(const TMainForm&) = delete;

  HWND Handle() const;
  HWND Control(TControlId id) const;

  // Opens the first argument as a package when it ends in ".zip" (ASCII case ignored) and names
  // an existing file; anything else is ignored without a message.
  void OpenFromCommandLine(const std::vector<std::string>& args);
  // Opens a package (a full path); a failure shows its message and keeps what was open.
  void OpenPackage(const std::string& fileName);
  // The opened package's file, or empty.
  std::string PackageFile() const;

  bool Busy() const;
  int Dpi() const;

  struct TImpl;

private:
  std::unique_ptr<TImpl> FImpl;
};

// The dialog keys of a message to window: for a main window Tab and Shift+Tab, Ctrl+Tab between
// the tabs, Enter on the focused button or else the tab's action button, and access keys; for
// any other window (a dialog) what IsDialogMessage does. True when the message was handled.
bool TranslateFormKeys(HWND window, MSG& message);

// Runs the window's message loop (dialog keys: Tab, Enter on the default button, access keys,
// Ctrl+Tab between the tabs) until the window is destroyed; returns the exit code.
int RunMessageLoop(TMainForm& form);
