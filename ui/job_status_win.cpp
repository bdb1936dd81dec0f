/*
 * Lays out one status row and switches it between an idle and a running state. The text label
 * stays visible throughout, while the meter, bar and stop button are shown by Begin and hidden
 * again by End. Between those two, Advance turns the job's counts into a bar position and a meter
 * line. ShowJobFailure then sorts the job's end into stopped, failed or succeeded.
 */
#include "ui/job_status_win.h"

#include <commctrl.h>

#include "storage/files/fs.h"
#include "system/wide_win.h"
#include "ui/controls_win.h"
#include "ui/dialogs_win.h"
#include "view/progress_throttle.h"
#include "view/window_texts.h"

TJobStatus::TJobStatus(TControlBuilder& ABuild, HWND APage, TLayoutNode& ARoot,
                       TJobStatusArgs AArgs)
    : FCountsBytes(AArgs.CountsBytes) {
  TLayoutNode& row = ARoot.Add(Docked(TDock::Bottom, 23, {6, 0, 6, 4}));
  // One line: a text too long for it is shortened with "…", never cut off silently. The
  // shortening takes from the middle of its last folder path, so that what the user is to do,
  // which follows the folder, stays readable; the window text, which screen readers read,
  // stays whole.
  FText = ABuild.AddLabel(APage, row,
                          {.Side = TDock::Client,
                           .Margins = {3, 0, 3, 0},
                           .Id = AArgs.TextId,
                           .Style = SS_CENTERIMAGE | SS_LEFTNOWORDWRAP | SS_PATHELLIPSIS});
  // Wide enough for "100 % · 999,9 MB von 999,9 MB · noch etwa 1 Stunde und 59 Minuten".
  FMeter = ABuild.AddLabel(APage, row,
                           {.Side = TDock::Right,
                            .Size = 340,
                            .Margins = {6, 0, 0, 0},
                            .Id = AArgs.MeterId,
                            .Style = SS_CENTERIMAGE | SS_RIGHT | SS_ENDELLIPSIS});
  // AddLabel returns the window, so its layout node is fetched from the end of the row's children.
  // This has to happen before the next control is added, or Begin and End would switch the wrong
  // one.
  FMeterNode = row.Children.back().get();
  FBar = ABuild.CreateControl(APage, PROGRESS_CLASSW, "", 0, AArgs.BarId);
  ::SendMessageW(FBar, PBM_SETRANGE32, 0, 1000);
  FBarNode = &row.Add(Docked(TDock::Right, 180, {6, 4, 3, 4}), FBar);
  FStop = ABuild.AddButton(APage, row,
                           {.Caption = kStopCaption,
                            .Side = TDock::Right,
                            .Size = 100,
                            .Id = AArgs.StopId,
                            .OnClick = std::move(AArgs.OnStop)});
  FStopNode = row.Children.back().get();
  ShowNode(*FMeterNode, false);
  ShowNode(*FBarNode, false);
  ShowNode(*FStopNode, false);
}

void TJobStatus::SetText(std::string_view text) const { SetWindowTextUtf8(FText, text); }

void TJobStatus::Begin() {
  FRunning = true;
  ::SendMessageW(FBar, PBM_SETPOS, 0, 0);
  SetWindowTextUtf8(FMeter, "");
  // Starts a new estimate, so that an earlier job's reports do not count towards this one's time
  // left.
  FTimeLeft = {};
  ::EnableWindow(FStop, TRUE);
  ShowNode(*FMeterNode, true);
  ShowNode(*FBarNode, true);
  ShowNode(*FStopNode, true);
}

void TJobStatus::Advance(std::uint64_t done, std::uint64_t total) {
  ::SendMessageW(FBar, PBM_SETPOS, static_cast<WPARAM>(Permille(done, total)), 0);
  const std::optional<std::uint64_t> left = FTimeLeft.Report(done, total, ::GetTickCount64());
  // Without byte counting an empty function is passed in place of the size formatter, which leaves
  // the amounts out of the line.
  SetWindowTextUtf8(
      FMeter, ProgressText(done, total, left,
                           FCountsBytes ? FormatSize : std::function<std::string(std::int64_t)>()));
}

void TJobStatus::Stopping() const {
  ::EnableWindow(FStop, FALSE);
  SetText(kStoppingText);
}

void TJobStatus::End() {
  FRunning = false;
  ShowNode(*FMeterNode, false);
  ShowNode(*FBarNode, false);
  ShowNode(*FStopNode, false);
}

bool ShowJobFailure(HWND owner, const TJobStatus& status, const TJobEnd& end,
                    std::string_view failedPrefix) {
  // Tested before the error text, because a stop fills Error too and would otherwise open the
  // error box. The import tab sets its idle text before calling this; the other way round it would
  // overwrite the stop message.
  if (end.Stopped) {
    status.SetText(end.Error);
    return true;
  }
  if (end.Error.empty()) return false;
  ShowMessageDialog(owner, TDialogKind::Error, std::string(failedPrefix) + end.Error);
  return true;
}
