#pragma once
// The taskbar button shows the running job's progress, as Windows' own copy dialogs do.
#include <windows.h>
#include <shobjidl.h>

#include "system/com_win.h"

class TTaskbarProgress {
public:
  explicit TTaskbarProgress(HWND AWindow) : FWindow(AWindow) {}

  // The taskbar has (again) made the window's button: the object is made anew. Windows posts
  // the message whose number this returns; a job that starts before it makes the object too.
  static UINT ButtonCreatedMessage();
  void ButtonCreated();
  // A job starts: the bar at nothing, in the normal (green) state.
  void Begin();
  // permille of 1000.
  void Progress(int permille) const;
  // The job failed: the bar stays and turns red until Clear.
  void Failed() const;
  void Clear() const;

private:
  HWND FWindow;
  TComPtr<ITaskbarList3> FList;
};
