// The relink tab: the old and the new folder, the plan as a list, its refusal in the status
// line, and the relink job. Every keystroke in either field plans anew from the sessions
// scanned when the tab was shown: planning reads no file but the new folders' existence, so it
// keeps up with typing.
#include "ui/relink_tab_win.h"

#include <commctrl.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include "base/error.h"
#include "base/progress.h"
#include "base/text.h"
#include "jobs/jobs_win.h"
#include "storage/files/folder_spelling.h"
#include "storage/files/fs.h"
#include "storage/local/catalogue.h"
#include "storage/local/locations.h"
#include "storage/relink/relink.h"
#include "system/environment.h"
#include "system/path_case.h"
#include "system/wide_win.h"
#include "ui/controls_win.h"
#include "ui/dialogs_win.h"
#include "ui/uHaupt.h"
#include "view/relink_rows.h"
#include "view/window_texts.h"

namespace {

// The field's text as a folder: blanks around it are no part of a folder's name.
std::string FieldText(HWND field) { return std::string(text::Trim(WindowText(field))); }

// A message dialog's text has no line break at its end.
std::string WithoutFinalLineBreak(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

}  // namespace

TRelinkTab::TRelinkTab(TFormHost& AHost, HWND APage, TRelinkTabLinks ALinks)
    : FHost(AHost), FPage(APage), FLinks(std::move(ALinks)) {
  BuildFromBar();
  BuildToBar();
  BuildList();
  BuildActions();
  Replan();
}

void TRelinkTab::BuildFromBar() {
  TControlBuilder& build = FHost.Builder();
  TLayoutNode& bar = build.AddBar(FRoot, TDock::Top);
  // Its "&" is the access key of the box just after it.
  FFromLabel = build.AddLabel(FPage, bar,
                              {.Text = kRelinkFromLabel,
                               .Id = kIdRelinkFromLabel,
                               .Style = SS_CENTERIMAGE,
                               .HasAccessKey = true});
  FFromLabelNode = bar.Children.back().get();
  // The box fills what the label and the button leave.
  FFrom = build.AddDropDown(FPage, bar,
                            {.Side = TDock::Client,
                             .Id = kIdRelinkFrom,
                             .Editable = true,
                             .Cue = kRelinkFromCue,
                             .OnChange = [this] { Replan(); }});
  build.AddButton(FPage, bar,
                  {.Caption = kRelinkFromBrowseCaption,
                   .Side = TDock::Right,
                   .Size = 160,
                   .Id = kIdRelinkFromBrowse,
                   .OnClick = [this] { ChooseFolder(FFrom, kRelinkFromDialogTitle); }});
}

void TRelinkTab::BuildToBar() {
  TControlBuilder& build = FHost.Builder();
  TLayoutNode& bar = build.AddBar(FRoot, TDock::Top);
  FToLabel = build.AddLabel(FPage, bar,
                            {.Text = kRelinkToLabel,
                             .Id = kIdRelinkToLabel,
                             .Style = SS_CENTERIMAGE,
                             .HasAccessKey = true});
  FToLabelNode = bar.Children.back().get();
  FTo = build.AddEdit(
      FPage, bar,
      {.Side = TDock::Client, .Id = kIdRelinkTo, .Cue = kRelinkToCue, .OnChange = [this] {
         Replan();
       }});
  build.AddButton(FPage, bar,
                  {.Caption = kRelinkToBrowseCaption,
                   .Side = TDock::Right,
                   .Size = 160,
                   .Id = kIdRelinkToBrowse,
                   .OnClick = [this] { ChooseFolder(FTo, kRelinkToDialogTitle); }});
}

void TRelinkTab::BuildList() {
  FList = FHost.Builder().AddListView(
      FPage, FRoot,
      {.Label = kRelinkListLabel, .LabelId = kIdRelinkListLabel, .Id = kIdRelinkList});
  FListView = std::make_unique<TReportListView>(
      FList, TReportListModel{
                 .RowCount = [this] { return FPlan ? FPlan->Sessions.size() : 0; },
                 .Cell =
                     [this](std::size_t row, std::size_t column) {
                       return RelinkColumnTexts(FPlan->Sessions[row])[column];
                     },
             });
  static constexpr int kWidths[] = {300, 320, 340};
  static_assert(std::size(kWidths) == kRelinkListColumns);
  for (std::size_t i = 0; i < kRelinkListColumns; ++i)
    FListView->AddColumn(kRelinkColumns[i], Scale(kWidths[i], FHost.Dpi()));
}

void TRelinkTab::BuildActions() {
  TControlBuilder& build = FHost.Builder();
  FStatus = std::make_unique<TJobStatus>(build, FPage, FRoot,
                                         TJobStatusArgs{.TextId = kIdRelinkStatus,
                                                        .BarId = kIdRelinkProgress,
                                                        .StopId = kIdRelinkStop,
                                                        .MeterId = kIdRelinkMeter,
                                                        // Thousandths over its export and import.
                                                        .CountsBytes = false,
                                                        .OnStop = [this] { FHost.StopJob(); }});
  TLayoutNode& actions = build.AddBar(FRoot, TDock::Bottom);
  FRelinkButton = build.AddButton(FPage, actions,
                                  {.Caption = kRelinkCaption,
                                   .Side = TDock::Right,
                                   .Size = 110,
                                   .Id = kIdRelinkButton,
                                   .OnClick = [this] { DoRelink(); },
                                   .IsDefault = true});
}

bool TRelinkTab::OnNotify(NMHDR& header, LRESULT& result) {
  return header.hwndFrom == FList && FListView->OnNotify(header, result);
}

void TRelinkTab::SetBusy(bool busy) {
  FBusy = busy;
  ::EnableWindow(FRelinkButton, !busy && FPlan);
}

void TRelinkTab::ApplyDpi(int) {
  // Both labels as wide as the wider, so that the fields begin one below the other.
  const int width = std::max(FHost.DesignTextWidth(FFromLabel, WithoutAccessMark(kRelinkFromLabel)),
                             FHost.DesignTextWidth(FToLabel, WithoutAccessMark(kRelinkToLabel))) +
                    6;
  FFromLabelNode->Dock.Size = width;
  FToLabelNode->Dock.Size = width;
}

// --- Sessions and plan ----------------------------------------------------------------------

void TRelinkTab::ReloadSessions() {
  if (FHost.Busy()) return;
  // The plan's sessions go with the list they point into; the list control shows none meanwhile.
  FPlan.reset();
  FListView->Reload();
  FSessions = ScanSessions(FHost.Locations());
  FillOldFolders();
  Replan();
}

void TRelinkTab::FillOldFolders() {
  // Emptying the list empties the box: what the user typed stays.
  const std::string typed = WindowText(FFrom);
  ::SendMessageW(FFrom, CB_RESETCONTENT, 0, 0);
  const auto exists = [](const std::string& folder) { return IsFolderInAnySpelling(folder); };
  for (const std::string& folder : MissingWorkingFolders(FSessions, exists, PathCaseKey)) {
    const std::wstring entry = ToWide(folder);
    ::SendMessageW(FFrom, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
  }
  SetWindowTextUtf8(FFrom, typed);
}

void TRelinkTab::Replan() {
  FPlan.reset();
  const std::string from = FieldText(FFrom);
  const std::string to = FieldText(FTo);
  std::string status;
  if (!from.empty() && !to.empty()) {
    try {
      FPlan = PlanRelink(FSessions, FullPath(from), FullPath(to), "", FHost.Locations());
      status = RelinkCountText(FPlan->Sessions.size());
    } catch (const TError& e) {
      status = e.what();
    }
  }
  FListView->Reload();
  // While the job runs, its reports have the status line.
  if (!FStatus->Running()) FStatus->SetText(status);
  ::EnableWindow(FRelinkButton, !FBusy && FPlan);
}

void TRelinkTab::ChooseFolder(HWND field, std::string_view title) {
  const std::string typed = FieldText(field);
  const std::string start =
      !typed.empty() && IsFolder(FullPath(typed)) ? FullPath(typed) : GetEnv("USERPROFILE");
  const std::optional<std::string> chosen = AskFolder(FHost.Window(), std::string(title), start);
  if (!chosen) return;
  SetWindowTextUtf8(field, FullPath(*chosen));
  Replan();
}

// --- The relink -----------------------------------------------------------------------------

void TRelinkTab::DoRelink() {
  if (FHost.Busy()) return;
  Replan();
  if (!FPlan) return;
  if (!AskToQuitClaude(FHost.Window(), kClaudeRunningRelinkQuestion)) return;
  // The job's own copy: typing goes on planning while it runs. Its sessions stay in FSessions,
  // which is not scanned again before the job has ended.
  const auto job = std::make_shared<const TRelinkJob>(TRelinkJob{*FPlan, FHost.Locations()});
  const auto result = std::make_shared<TRelinkResult>();
  FHost.StartJob(
      [job, result](const TJobProgress& progress) { *result = RunRelinkJob(*job, progress); },
      *FStatus,
      [this, job, result](const TJobEnd& end) {
        FStatus->SetText("");
        if (!ShowJobFailure(FHost.Window(), *FStatus, end, kRelinkFailedPrefix))
          ShowMessageDialog(FHost.Window(), TDialogKind::Information,
                            WithoutFinalLineBreak(RelinkResultText(job->Plan, *result)));
        // Whatever was written, every list shows the sessions as they are now.
        FLinks.SessionsMoved();
        ReloadSessions();
        // Stopped while the temporary package was written: nothing changed, and the line says so.
        if (end.Stopped) FStatus->SetText(end.Error);
        // The new plan finds nothing left below the old folder; the line says what was done.
        if (end.Error.empty() && !result->Stopped)
          FStatus->SetText(RelinkDoneText(job->Plan, *result));
        const HWND focus = ::GetFocus();
        if (!::IsWindowEnabled(FRelinkButton) &&
            (!focus || focus == FRelinkButton || !::IsWindowVisible(focus)))
          FocusThroughDialogManager(FFrom);
      });
}
