#pragma once
// The main window's inner state, shared by its files (main_form_win.cpp, form_focus_win.cpp):
// the window, the tab strip, fonts, the background job, the keyboard focus, and the three tabs,
// which own everything on their pages. Only those files include this.
#include <windows.h>
#include <shellapi.h>

#include <array>
#include <atomic>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "storage/local/locations.h"
#include "system/com_win.h"
#include "system/handle_win.h"
#include "ui/control_builder_win.h"
#include "ui/dialogs_win.h"
#include "ui/export_tab_win.h"
#include "ui/import_tab_win.h"
#include "ui/relink_tab_win.h"
#include "ui/tab_win.h"
#include "ui/taskbar_win.h"
#include "ui/uHaupt.h"

// A step posted by the worker to the window's thread, which takes ownership of it.
using TStep = std::function<void()>;

struct TMainForm::TImpl final : TFormHost {
  TComApartment FCom;  // first: the taskbar and the folder dialog need it
  TFormSeams Seams;
  TLocations FLoc;
  bool FBusy = false;
  bool FCloseWhenDone = false;
  bool FEndLoopOnDestroy = true;
  int FDpi = 96;
  HWND FWindow = nullptr;
  HWND FTabs = nullptr;
  TGdiHandle FFont;
  TCommandTable FCommands;
  std::unique_ptr<TControlBuilder> FBuilder;
  std::unique_ptr<TExportTab> FExportTab;
  std::unique_ptr<TImportTab> FImportTab;
  std::unique_ptr<TRelinkTab> FRelinkTab;  // made last: once it is there, every tab is
  std::thread FWorker;
  // Set by "Abbrechen"; the running job reads it at its safe points.
  std::atomic<bool> FStopJob = false;
  TJobStatus* FJobStatus = nullptr;  // the running job's status row
  // The other tabs' controls that the running job disabled, enabled again at its end.
  std::vector<HWND> FDisabledForJob;
  // The close question while it is open, so that the job's end can change what it asks.
  TMessageDialog* FCloseQuestion = nullptr;
  std::optional<TTaskbarProgress> FTaskbar;
  UINT FTaskbarMessage = 0;  // "TaskbarButtonCreated"
  // Keyboard focus: the control each page had focused last; the one focused when the window
  // lost activation (or, before it first became active, the search box); the control that
  // started the running job (focused, or focused before the job's dialogs).
  std::array<HWND, 3> FPageFocus = {nullptr, nullptr, nullptr};
  HWND FSavedFocus = nullptr;
  HWND FFocusBeforeJob = nullptr;
  bool FTabsKeyDown = false;  // the key being handled was pressed on the tab strip

  // TFormHost
  HWND Window() const override { return FWindow; }
  int Dpi() const override { return FDpi; }
  const TLocations& Locations() const override { return FLoc; }
  bool Busy() const override { return FBusy; }
  TControlBuilder& Builder() override { return *FBuilder; }
  void Layout() override;
  int DesignTextWidth(HWND control, const std::string& text) const override;
  void StartJob(TJobWork work, TJobStatus& status, TJobDone done) override;
  void StopJob() override;
  void Guarded(const std::function<void()>& handler) override;

  // main_form_win.cpp
  // The state of window when it is a main window, else none.
  static TImpl* Of(HWND window);
  void Create();
  void ApplyFonts();
  // The caption's and Alt+Tab's icons in the sizes for the window's DPI.
  void ApplyIcons();
  std::array<TTab*, 3> Tabs() const {
    return {FExportTab.get(), FImportTab.get(), FRelinkTab.get()};
  }
  int ShownPage() const;
  TTab& ShownTab() const { return *Tabs()[static_cast<std::size_t>(ShownPage())]; }
  void SetBusy(bool value);
  // While a job runs, only its own tab can be used: the other tabs' controls are disabled, and
  // enabled again at its end.
  void DisableOtherTabs(bool disable);
  static void Post(HWND window, std::unique_ptr<TStep> step);
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  bool OnNotify(NMHDR& header, LRESULT& result);
  bool OnClose();
  void OnDrop(HDROP drop);

  // form_focus_win.cpp
  // Shows a page; the keyboard focus moves into it (to the control it had last, else its
  // first) unless an arrow key on the tab strip changed the tab.
  void ShowPage(int index);
  // What the dialog manager's WM_NEXTDLGCTL does in a dialog: focus to control and the default
  // button marked anew; an edit's text selected when asked (a focus that comes back to where it
  // was keeps the caret).
  void FocusControl(HWND control, bool selectText = false);
  // Answers WM_NEXTDLGCTL: to control, or from the focus to the next (previous) control.
  void NextDialogControl(WPARAM wParam, LPARAM lParam);
  // Marks the focused push button, or else the shown tab's action button, as the one Enter
  // presses, as dialogs do.
  void MarkDefaultButton();
  // The control that gets the focus when page index is shown.
  HWND PageFocusTarget(int index) const;
  void SaveFocus();
  void RestoreFocus();
  // A job starts: the control that started it is remembered; when the job has disabled it, the
  // focus goes to stop, its "Abbrechen".
  void RememberJobStarter();
  void KeepFocusOverJob(HWND stop);
  // The job has ended: the focus goes back to the control that started it, or, when that
  // cannot take it, to the first control of the shown page; saved for later when the window is
  // not active. Called before "Abbrechen" is hidden and before the result is shown, so that
  // the focus is never left on the page window.
  void FocusAfterJob();
  // After the job's result: the same, when the control holding the focus can no longer take it.
  void KeepFocusAfterResult();
  // The form's share of the message loop: the dialog keys and Ctrl+Tab.
  bool TranslateKeys(MSG& message);
};
