// The export tab: search, archived switch, the session list with check boxes, summary, status,
// options and the export job. A keystroke in the search box rebuilds nothing but the model's
// list of listed sessions; the list control asks for the rows it shows.
#include "ui/export_tab_win.h"

#include <commctrl.h>

#include "base/progress.h"
#include "jobs/export_columns_win.h"
#include "jobs/jobs_win.h"
#include "storage/files/fs.h"
#include "storage/local/catalogue.h"
#include "system/clock.h"
#include "system/environment.h"
#include "system/path_case.h"
#include "system/wide_win.h"
#include "ui/controls_win.h"
#include "ui/dialogs_win.h"
#include "ui/uHaupt.h"
#include "view/export_rows.h"
#include "view/window_texts.h"

TExportTab::TExportTab(TFormHost& AHost, HWND APage, TExportTabLinks ALinks)
    : FHost(AHost), FPage(APage), FLinks(std::move(ALinks)) {
  BuildTopBar();
  BuildList();
  BuildActions();
}

void TExportTab::BuildTopBar() {
  TControlBuilder& build = FHost.Builder();
  TLayoutNode& top = build.AddBar(FRoot, TDock::Top);
  // Its "&" is the access key of the search box just after it, which it names.
  FSearchLabel = build.AddLabel(FPage, top,
                                {.Text = kSearchLabel,
                                 .Margins = {3, 0, 0, 0},
                                 .Id = kIdSearchLabel,
                                 .Style = SS_CENTERIMAGE,
                                 .HasAccessKey = true});
  FSearchLabelNode = top.Children.back().get();
  FSearch = build.AddEdit(FPage, top,
                          {.Size = 240, .Id = kIdSearch, .OnChange = [this] { FilterChanged(); }});
  FShowArchived = build.AddCheckBox(
      FPage, top,
      {.Caption = kShowArchivedCaption, .Size = 150, .Id = kIdShowArchived, .OnClick = [this] {
         FilterChanged();
       }});
  build.AddButton(FPage, top,
                  {.Caption = kTickNoneCaption,
                   .Side = TDock::Right,
                   .Size = 70,
                   .Id = kIdTickNone,
                   .OnClick = [this] { TickNoneExport(); }});
  build.AddButton(FPage, top,
                  {.Caption = kTickAllCaption,
                   .Side = TDock::Right,
                   .Size = 70,
                   .Id = kIdTickAll,
                   .OnClick = [this] { TickAllExport(); }});
  FReloadButton = build.AddButton(FPage, top,
                                  {.Caption = kReloadCaption,
                                   .Side = TDock::Right,
                                   .Size = 100,
                                   .Id = kIdReload,
                                   .OnClick = [this] { ReloadSessions(); }});
}

void TExportTab::BuildList() {
  FExportList = FHost.Builder().AddListView(
      FPage, FRoot,
      {.Label = kExportListLabel, .LabelId = kIdExportListLabel, .Id = kIdExportList});
  FExportView = std::make_unique<TCheckListView>(
      FExportList,
      TCheckListModel{
          .RowCount = [this] { return FExport.RowCount(); },
          .Cell = [this](
                      std::size_t row,
                      std::size_t column) { return ExportColumnTexts(FExport.Row(row))[column]; },
          .RowId = [this](std::size_t row) { return FExport.Row(row).SessionId; },
          .SortByColumn = [this](int column) { FExport.SortByColumn(column); },
          .Order = [this] { return FExport.Order(); },
          .IsTicked = [this](std::size_t row) { return FExport.IsTicked(row); },
          .SetTicked = [this](std::size_t row, bool ticked) { FExport.SetTicked(row, ticked); },
          .Changed = [this] { UpdateExportSummary(); },
      });
  for (std::size_t i = 0; i < kExportColumns.size(); ++i) {
    static constexpr int kWidths[] = {380, 170, 130, 90, 80};
    FExportView->AddColumn(kExportColumns[i], Scale(kWidths[i], FHost.Dpi()));
  }
  FExportView->ShowOrder();
}

void TExportTab::BuildActions() {
  TControlBuilder& build = FHost.Builder();
  FStatus = std::make_unique<TJobStatus>(build, FPage, FRoot,
                                         TJobStatusArgs{.TextId = kIdExportStatus,
                                                        .BarId = kIdExportProgress,
                                                        .StopId = kIdExportStop,
                                                        .MeterId = kIdExportMeter,
                                                        .OnStop = [this] { FHost.StopJob(); }});
  TLayoutNode& actions = build.AddBar(FRoot, TDock::Bottom);
  FExpMemory = build.AddCheckBox(
      FPage, actions,
      {.Caption = kExpMemoryCaption, .Size = 200, .Ticked = true, .Id = kIdExpMemory});
  FExpHistory = build.AddCheckBox(
      FPage, actions,
      {.Caption = kExpHistoryCaption, .Size = 220, .Ticked = true, .Id = kIdExpHistory});
  FExportSummary = build.AddLabel(FPage, actions,
                                  {.Side = TDock::Right,
                                   .Margins = {6, 0, 6, 0},
                                   .Id = kIdExportSummary,
                                   .Style = SS_CENTERIMAGE | SS_LEFTNOWORDWRAP});
  FSummaryNode = actions.Children.back().get();
  FExportButton = build.AddButton(FPage, actions,
                                  {.Caption = kExportCaption,
                                   .Side = TDock::Right,
                                   .Size = 120,
                                   .Id = kIdExportButton,
                                   .OnClick = [this] { DoExport(); },
                                   .IsDefault = true});
}

// Notifications from other controls return false with result untouched; the check list view
// decides only about those of its own list control.
bool TExportTab::OnNotify(NMHDR& header, LRESULT& result) {
  return header.hwndFrom == FExportList && FExportView->OnNotify(header, result);
}

void TExportTab::SetBusy(bool busy) {
  ::EnableWindow(FExportButton, !busy);
  // The scan waits for the job's end; enabled, the button would look as if it did something.
  ::EnableWindow(FReloadButton, !busy);
}

void TExportTab::ApplyDpi(int) {
  FSearchLabelNode->Dock.Size =
      FHost.DesignTextWidth(FSearchLabel, WithoutAccessMark(kSearchLabel));
}

void TExportTab::ReloadSessions() {
  if (FHost.Busy()) return;
  FExport.Reload(ScanSessions(FHost.Locations()));
  FStatus->SetText(FExport.Sessions().empty() ? NoSessionsText(FHost.Locations()) : "");
  FillExportList();
}

void TExportTab::FillExportList() {
  FExport.SetFilter(WindowText(FSearch), IsTicked(FShowArchived));
  FExportView->Reload();
  UpdateExportSummary();
  ShowNoMatch();
}

void TExportTab::ShowNoMatch() {
  // A job's texts and results are not overwritten.
  if (FHost.Busy() || FExport.Sessions().empty()) return;
  const std::string noMatch = NoMatchText(WindowText(FSearch), FExport.RowCount());
  if (!noMatch.empty()) {
    FStatus->SetText(noMatch);
  } else if (!FNoMatchShown.empty() && WindowText(FStatus->Text()) == FNoMatchShown) {
    FStatus->SetText("");
  }
  FNoMatchShown = noMatch;
}

void TExportTab::UpdateExportSummary() {
  const TSelectionTotals totals = FExport.Totals();
  const std::string summary = SummaryText(totals.Count, FormatSize(totals.Bytes), totals.Hidden);
  SetWindowTextUtf8(FExportSummary, summary);
  // The label is as wide as its text.
  const int width = FHost.DesignTextWidth(FExportSummary, summary);
  // Moving the controls repaints them: only when the text's width changed.
  if (width == FSummaryNode->Dock.Size) return;
  FSummaryNode->Dock.Size = width;
  FHost.Layout();
}

void TExportTab::FilterChanged() { FillExportList(); }

// Ticks are added to the model in one go and the rows are only redrawn, since their number stays
// the same. With one hidden session ticked and three others listed, four are ticked afterwards.
void TExportTab::TickAllExport() {
  FExport.TickAllListed();
  FExportView->RedrawTicks();
  UpdateExportSummary();
}

// Clears hidden ticks as well, so the summary becomes "Nichts ausgewählt" whatever the filter
// shows.
void TExportTab::TickNoneExport() {
  FExport.TickNone();
  FExportView->RedrawTicks();
  UpdateExportSummary();
}

void TExportTab::DoExport() {
  if (FHost.Busy()) return;
  UpdateExportSummary();
  TExportJob job;
  job.Chosen = FExport.Chosen();
  if (job.Chosen.empty()) {
    ShowMessageDialog(FHost.Window(), TDialogKind::Information, kNothingTickedText);
    return;
  }
  const std::optional<std::string> target = AskPackageToSave(
      FHost.Window(), ProposedPackageName(LocalNow()), GetEnv("USERPROFILE") + "\\Downloads");
  if (!target) return;
  job.ZipName = FullPath(*target);
  // The open package is locked against writing: the export would fail at its very end with the
  // system's "used by another process", which points nowhere.
  const std::string openPackage = FLinks.OpenPackage();
  if (!openPackage.empty() && PathCaseKey(FullPath(openPackage)) == PathCaseKey(job.ZipName)) {
    ShowMessageDialog(FHost.Window(), TDialogKind::Warning, OpenPackageTargetText(job.ZipName));
    return;
  }
  job.Options = {.Memory = IsTicked(FExpMemory), .History = IsTicked(FExpHistory)};
  job.Loc = FHost.Locations();
  auto result = std::make_shared<std::string>();
  FHost.StartJob(
      [job, result](const TJobProgress& progress) { *result = RunExportJob(job, progress); },
      *FStatus,
      [this, zipName = job.ZipName, result](const TJobEnd& end) {
        FStatus->SetText("");
        if (ShowJobFailure(FHost.Window(), *FStatus, end, kExportFailedPrefix)) return;
        FStatus->SetText(*result);
        FLinks.ShowInExplorer(zipName);
      });
}
