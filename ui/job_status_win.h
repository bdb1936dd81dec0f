#pragma once
// A tab's status row: a text, and while the tab's job runs a progress bar and "Abbrechen"
// beside it. The window drives it from the job's reports; the tab only makes it and reads
// nothing back.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

#include "ui/control_builder_win.h"

struct TJobStatusArgs {
  int TextId = 0;
  int BarId = 0;
  int StopId = 0;
  std::function<void()> OnStop{};  // "Abbrechen" pressed
};

class TJobStatus {
public:
  // Docks the row at the bottom of root, below what was docked there before.
  TJobStatus(TControlBuilder& build, HWND page, TLayoutNode& root, TJobStatusArgs args);

  HWND Text() const { return FText; }
  HWND Bar() const { return FBar; }
  HWND StopButton() const { return FStop; }
  void SetText(const std::string& text) const;

  // A job starts: bar at nothing, "Abbrechen" shown; the caller lays the page out anew.
  void Begin();
  // done of total bytes; the bar counts in thousandths.
  void Advance(std::uint64_t done, std::uint64_t total) const;
  // "Abbrechen" was pressed: the button stays visible, disabled, until the job has stopped.
  void Stopping() const;
  // The job has ended: bar and button hidden; the caller lays the page out anew.
  void End();
  bool Running() const { return FRunning; }

private:
  HWND FText = nullptr;
  HWND FBar = nullptr;
  HWND FStop = nullptr;
  TLayoutNode* FBarNode = nullptr;
  TLayoutNode* FStopNode = nullptr;
  bool FRunning = false;
};
