#pragma once
// A tab's status row: a text, and while the tab's job runs the progress as a line ("42 % ·
// 120,0 MB von 290,0 MB · noch etwa 1 Minute"), a bar and "Abbrechen" beside it. The window drives
// it from the job's reports; the tab only makes it and reads nothing back.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "ui/control_builder_win.h"
#include "view/progress_throttle.h"

// How a job ended: Error is empty on success; Stopped when it ended because "Abbrechen" asked
// it to (TJobStopped), with that exception's message in Error.
struct TJobEnd {
  std::string Error;
  bool Stopped = false;
};

struct TJobStatusArgs {
  int TextId = 0;
  int BarId = 0;
  int StopId = 0;
  int MeterId = 0;
  // The job counts bytes, shown as amounts; otherwise only the percent and the time left.
  bool CountsBytes = true;
  std::function<void()> OnStop{};  // "Abbrechen" pressed
};

class TJobStatus {
public:
  // Docks the row at the bottom of ARoot, below what was docked there before.
  TJobStatus(TControlBuilder& ABuild, HWND APage, TLayoutNode& ARoot, TJobStatusArgs AArgs);

  HWND Text() const { return FText; }
  HWND Bar() const { return FBar; }
  HWND StopButton() const { return FStop; }
  HWND Meter() const { return FMeter; }
  void SetText(std::string_view text) const;

  // A job starts: bar at nothing, "Abbrechen" shown; the caller lays the page out anew.
  void Begin();
  // done of total bytes; the bar counts in thousandths, the line says how much and how long.
  void Advance(std::uint64_t done, std::uint64_t total);
  // "Abbrechen" was pressed: the button stays visible, disabled, until the job has stopped.
  void Stopping() const;
  // The job has ended: bar and button hidden; the caller lays the page out anew.
  void End();
  bool Running() const { return FRunning; }

private:
  HWND FText = nullptr;
  HWND FBar = nullptr;
  HWND FStop = nullptr;
  HWND FMeter = nullptr;
  bool FCountsBytes = true;
  TTimeLeft FTimeLeft;
  TLayoutNode* FMeterNode = nullptr;
  TLayoutNode* FBarNode = nullptr;
  TLayoutNode* FStopNode = nullptr;
  bool FRunning = false;
};

// What every tab shows of a job that did not succeed: a stop's message in the status line, a
// failure in the error box owned by owner, after the job's own prefix ("Export fehlgeschlagen: ").
// True when the job did not succeed, so that only a caller whose job did shows its result.
bool ShowJobFailure(HWND owner, const TJobStatus& status, const TJobEnd& end,
                    std::string_view failedPrefix);
