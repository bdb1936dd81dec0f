#pragma once
// The main window and its tabs as each sees the other: a tab owns its page, controls, model,
// view and handlers and tells the window only what it needs; the window keeps the tab strip,
// the fonts, the background job and the dialogs, and never reaches into a tab.
#include <windows.h>

#include <functional>
#include <string>

#include "base/progress.h"
#include "storage/local/locations.h"
#include "ui/control_builder_win.h"
#include "ui/job_status_win.h"

// Runs on the worker thread with the job's reports and its stop request; its exception is the
// job's failure.
using TJobWork = std::function<void(const TJobProgress&)>;
// Runs on the window's thread once the job has ended.
using TJobDone = std::function<void(const TJobEnd& end)>;

// The main window, as its tabs see it. Every call on the window's thread.
class TFormHost {
public:
  virtual HWND Window() const = 0;
  virtual int Dpi() const = 0;
  virtual const TLocations& Locations() const = 0;
  // A job of either tab runs: nothing else may start, and no package may be opened.
  virtual bool Busy() const = 0;
  virtual TControlBuilder& Builder() = 0;
  // Places every control anew, after a tab changed what it shows or a control's size.
  virtual void Layout() = 0;
  // The width of text in the window's font, as a design value at 96 DPI.
  virtual int DesignTextWidth(HWND control, const std::string& text) const = 0;
  // Runs work on the worker thread, its texts and bytes shown in status (and on the taskbar
  // button), whose "Abbrechen" asks it to stop; the window is busy until done has run.
  virtual void StartJob(TJobWork work, TJobStatus& status, TJobDone done) = 0;
  // Asks the running job to stop at its next safe point; nothing when none runs.
  virtual void StopJob() = 0;
  // Runs a handler; an exception is shown in the general error box.
  virtual void Guarded(const std::function<void()>& handler) = 0;

protected:
  ~TFormHost() = default;
};

// A tab of the main window.
class TTab {
public:
  virtual ~TTab() = default;

  virtual HWND Page() const = 0;
  virtual TLayoutNode& Root() = 0;
  // The tab's action button, which Enter presses unless a button has the focus.
  virtual HWND DefaultButton() const = 0;
  // A notification from one of its controls; true when result is the answer.
  virtual bool OnNotify(NMHDR& header, LRESULT& result) = 0;
  // A job of either tab started (busy) or ended.
  virtual void SetBusy(bool busy) = 0;
  // The window's font is on every control; what the tab sizes or draws itself follows dpi.
  virtual void ApplyDpi(int dpi) = 0;
  // The tab has become the shown one (not during a job).
  virtual void Shown() = 0;
  // F5: reads what the tab lists again, as a user asks for it (not during a job). Raises TError.
  virtual void Reread() {}
  // The colours of one of its static controls; true when result is the brush to paint with.
  virtual bool OnStaticColor(HDC dc, HWND control, LRESULT& result) = 0;
};
