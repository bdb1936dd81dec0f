// The main window's keyboard focus, as a dialog keeps it: every move through WM_NEXTDLGCTL, the
// button Enter presses marked, the focus kept per page and over dialogs and jobs, and the
// dialog keys of the message loop.
#include <windows.h>
#include <commctrl.h>

#include "ui/controls_win.h"
#include "ui/form_win.h"
#include "ui/guide_dialog_win.h"

namespace {

bool IsPushButton(HWND window) {
  return (::SendMessageW(window, WM_GETDLGCODE, 0, 0) &
          (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
}

// A control that can take the focus now: it exists, is shown and enabled, with every window
// around it.
bool CanFocus(HWND control, HWND page) {
  if (!control || !::IsWindow(control) || !::IsChild(page, control)) return false;
  for (HWND window = control; window && window != page; window = ::GetParent(window))
    if (!::IsWindowVisible(window) || !::IsWindowEnabled(window)) return false;
  return true;
}

}  // namespace

void TMainForm::TImpl::ShowPage(int index) {
  const HWND focus = ::GetFocus();
  const auto tabs = Tabs();
  for (std::size_t i = 0; i < tabs.size(); ++i)
    if (focus && ::IsChild(tabs[i]->Page(), focus)) FPageFocus[i] = focus;
  ::SendMessageW(FTabs, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
  for (std::size_t i = 0; i < tabs.size(); ++i)
    ::ShowWindow(tabs[i]->Page(), static_cast<int>(i) == index ? SW_SHOW : SW_HIDE);
  // Arrow keys on the tab strip change the tab and keep the focus there for the next one; a
  // click on a tab, Ctrl+Tab and the program move it into the page, so that typing never goes
  // on into a control of the page just hidden.
  const bool byArrowKey = FTabsKeyDown;
  FTabsKeyDown = false;
  if (focus == FTabs && byArrowKey) {
    MarkDefaultButton();
    return;
  }
  if (::GetActiveWindow() == FWindow) {
    if (const HWND target = PageFocusTarget(index)) FocusControl(target);
  } else {
    FSavedFocus = PageFocusTarget(index);
  }
}

HWND TMainForm::TImpl::PageFocusTarget(int index) const {
  const auto i = static_cast<std::size_t>(index);
  const HWND page = Tabs()[i]->Page();
  if (CanFocus(FPageFocus[i], page)) return FPageFocus[i];
  return ::GetNextDlgTabItem(page, nullptr, FALSE);
}

void TMainForm::TImpl::FocusControl(HWND control, bool selectText) {
  if (selectText && (::SendMessageW(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL))
    ::SendMessageW(control, EM_SETSEL, 0, -1);
  ::SetFocus(control);
  MarkDefaultButton();
}

void TMainForm::TImpl::NextDialogControl(WPARAM wParam, LPARAM lParam) {
  const HWND focus = ::GetFocus();
  const HWND from = focus && ::IsChild(FWindow, focus) ? focus : nullptr;
  const HWND target =
      lParam ? reinterpret_cast<HWND>(wParam) : ::GetNextDlgTabItem(FWindow, from, wParam != 0);
  if (target) FocusControl(target, true);
}

void TMainForm::TImpl::MarkDefaultButton() {
  const HWND focus = ::GetFocus();
  const bool onButton = focus && ::IsChild(FWindow, focus) && IsPushButton(focus);
  const HWND marked = onButton ? focus : ShownTab().DefaultButton();
  for (HWND button : FBuilder->PushButtons()) {
    const bool isDefault = (::SendMessageW(button, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) != 0;
    // Setting the style repaints the button: only when it changes.
    if (isDefault != (button == marked))
      ::SendMessageW(button, BM_SETSTYLE, button == marked ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON,
                     TRUE);
  }
}

void TMainForm::TImpl::SaveFocus() {
  const HWND focus = ::GetFocus();
  if (focus && ::IsChild(FWindow, focus)) FSavedFocus = focus;
}

void TMainForm::TImpl::RestoreFocus() {
  const int index = ShownPage();
  if (FSavedFocus == FTabs || CanFocus(FSavedFocus, ShownTab().Page())) {
    FocusControl(FSavedFocus);
  } else if (const HWND target = PageFocusTarget(index)) {
    FocusControl(target);
  }
}

void TMainForm::TImpl::RememberJobStarter() {
  // After the job's own dialogs (the save dialog, the question while Claude runs) the window
  // may not be active again yet: the control it will give the focus back to started the job.
  const HWND focus = ::GetFocus();
  const bool active = ::GetActiveWindow() == FWindow && focus && ::IsChild(FWindow, focus);
  FFocusBeforeJob = active ? focus : FSavedFocus;
}

void TMainForm::TImpl::KeepFocusOverJob(HWND stop) {
  // A disabled control loses the focus, which would then be nowhere until the user clicks: it
  // goes to "Abbrechen" while the job runs.
  if (!stop || !FFocusBeforeJob || ::IsWindowEnabled(FFocusBeforeJob)) return;
  if (::GetActiveWindow() == FWindow) {
    FocusControl(stop);
  } else if (FSavedFocus == FFocusBeforeJob) {
    FSavedFocus = stop;
  }
}

void TMainForm::TImpl::FocusAfterJob() {
  const HWND page = ShownTab().Page();
  const bool active = ::GetActiveWindow() == FWindow;
  // Where the user went on working during the job, the focus stays.
  const HWND held = active ? ::GetFocus() : FSavedFocus;
  const HWND stop = FJobStatus ? FJobStatus->StopButton() : nullptr;
  if (held && held != stop && (held == FTabs || CanFocus(held, page))) return;
  HWND target = FFocusBeforeJob;
  if (!CanFocus(target, page)) {
    // A control of another page: the shown page's own; one that is gone or disabled: the
    // page's first control.
    target = FFocusBeforeJob && ::IsWindow(FFocusBeforeJob) && !::IsChild(page, FFocusBeforeJob)
                 ? PageFocusTarget(ShownPage())
                 : ::GetNextDlgTabItem(page, nullptr, FALSE);
  }
  if (!target) return;
  if (active) {
    FocusControl(target);
  } else {
    FSavedFocus = target;
  }
}

void TMainForm::TImpl::KeepFocusAfterResult() {
  // The result's handler may have disabled the control that had the focus (relink: nothing
  // left to move).
  const HWND focus = ::GetFocus();
  const bool active = ::GetActiveWindow() == FWindow;
  const HWND held = active ? focus : FSavedFocus;
  if (!CanFocus(held, ShownTab().Page())) FocusAfterJob();
}

bool TMainForm::TImpl::TranslateKeys(MSG& message) {
  if (message.message == WM_KEYDOWN) FTabsKeyDown = message.hwnd == FTabs;
  if (message.message == WM_KEYDOWN && message.wParam == VK_TAB && !IsKeyDown(VK_MENU)) {
    if (IsKeyDown(VK_CONTROL)) {
      // Ctrl+Tab and Ctrl+Shift+Tab switch tabs, as in every tabbed Windows dialog.
      const int count = static_cast<int>(Tabs().size());
      const int next = (ShownPage() + (IsKeyDown(VK_SHIFT) ? count - 1 : 1)) % count;
      ::SendMessageW(FTabs, TCM_SETCURFOCUS, static_cast<WPARAM>(next), 0);
      return true;
    }
    // Tab goes through WM_NEXTDLGCTL like every other focus move, so that the button Enter
    // presses follows the focus; a control that wants Tab keeps it.
    const HWND focus = ::GetFocus();
    const bool wantsTab = focus && (::SendMessageW(focus, WM_GETDLGCODE, message.wParam,
                                                   reinterpret_cast<LPARAM>(&message)) &
                                    DLGC_WANTTAB);
    if (!wantsTab) {
      ::SendMessageW(FWindow, WM_NEXTDLGCTL, IsKeyDown(VK_SHIFT) ? 1 : 0, FALSE);
      return true;
    }
  }
  if (message.message == WM_KEYDOWN && (message.wParam == VK_F1 || message.wParam == VK_F5) &&
      !IsKeyDown(VK_CONTROL) && !IsKeyDown(VK_MENU) && !IsKeyDown(VK_SHIFT)) {
    // As in Windows' own tools, wherever the focus is: F1 the guide, F5 the list read anew.
    if (message.wParam == VK_F1) {
      ShowGuide(FWindow, Seams.OpenFile);
    } else if (!FBusy) {
      Guarded([this] { ShownTab().Reread(); });
    }
    return true;
  }
  if (message.message == WM_KEYDOWN && message.wParam == VK_RETURN) MarkDefaultButton();
  return ::IsDialogMessageW(FWindow, &message) != FALSE;
}

bool TranslateFormKeys(HWND window, MSG& message) {
  if (!window) return false;
  if (TMainForm::TImpl* impl = TMainForm::TImpl::Of(window)) return impl->TranslateKeys(message);
  return ::IsDialogMessageW(window, &message) != FALSE;
}

int RunMessageLoop(TMainForm& form) {
  MSG message;
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (TranslateFormKeys(form.Handle(), message)) continue;
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}
