// The export tab: search, archived switch, the session list with check boxes, summary, status,
// options and the export job. A keystroke in the search box rebuilds nothing but the model's
// list of listed sessions; the list control asks for the rows it shows.
#include <windows.h>
#include <commctrl.h>

#include "storage/files/fs.h"
#include "storage/local/catalogue.h"
#include "storage/package/progress.h"
#include "system/clock.h"
#include "system/environment.h"
#include "system/path_case.h"
#include "system/wide_win.h"
#include "ui/check_list_win.h"
#include "ui/dialogs_win.h"
#include "ui/form_win.h"
#include "ui/jobs.h"
#include "ui/window_texts.h"

void TMainForm::TImpl::BuildExportTab() {
  HWND page = FExportPage;
  TLayoutNode& top = AddBar(FExportRoot, TDock::Top);
  FSearch = CreateControl(page, WC_EDITW, "", WS_TABSTOP | ES_AUTOHSCROLL, kIdSearch,
                          WS_EX_CLIENTEDGE);
  ::SendMessageW(FSearch, EM_SETCUEBANNER, TRUE, reinterpret_cast<LPARAM>(L"Suchen"));
  top.Add(Docked(TDock::Left, 240), FSearch);
  FCommands[kIdSearch] = [this] { FilterChanged(); };
  FShowArchived = AddCheckBox(page, top, "Archivierte zeigen", 150, false, kIdShowArchived,
                              [this] { FilterChanged(); });
  AddButton(page, top, "Keine", TDock::Right, 70, kIdTickNone, [this] { TickNoneExport(); });
  AddButton(page, top, "Alle", TDock::Right, 70, kIdTickAll, [this] { TickAllExport(); });
  AddButton(page, top, "Neu einlesen", TDock::Right, 100, kIdReload, [this] { ReloadSessions(); });

  FExportList = CreateControl(page, WC_LISTVIEWW, "",
                              WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS,
                              kIdExportList, WS_EX_CLIENTEDGE);
  FExportView = std::make_unique<TCheckListView>(
      FExportList,
      TCheckListModel{
          .RowCount = [this] { return FExport.RowCount(); },
          .Cell = [this](std::size_t row, std::size_t column) {
            return ExportColumnTexts(FExport.Row(row))[column];
          },
          .IsTicked = [this](std::size_t row) { return FExport.IsTicked(row); },
          .SetTicked = [this](std::size_t row, bool ticked) { FExport.SetTicked(row, ticked); },
          .Changed = [this] { UpdateExportSummary(); },
      });
  for (std::size_t i = 0; i < kExportColumns.size(); ++i) {
    static constexpr int kWidths[] = {380, 170, 130, 90, 80};
    FExportView->AddColumn(std::string(kExportColumns[i]), Scale(kWidths[i], FDpi));
  }
  FExportRoot.Add(PixelMargins(Docked(TDock::Client, 0, {3, 3, 3, 3})), FExportList);

  FExportStatus = AddLabel(page, FExportRoot, Docked(TDock::Bottom, 17, {9, 0, 9, 6}), "",
                           kIdExportStatus, SS_LEFTNOWORDWRAP);
  TLayoutNode& actions = AddBar(FExportRoot, TDock::Bottom);
  FExpMemory = AddCheckBox(page, actions, "Projekt-Memory mitnehmen", 200, true, kIdExpMemory);
  FExpHistory = AddCheckBox(page, actions, "Dateiversionen (Zurückspulen)", 220, true, kIdExpHistory);
  FExportSummary = AddLabel(page, actions, Docked(TDock::Right, 0, {6, 0, 6, 0}), "",
                            kIdExportSummary, SS_CENTERIMAGE | SS_LEFTNOWORDWRAP);
  FSummaryNode = actions.Children.back().get();
  FExportButton = AddButton(page, actions, "Exportieren …", TDock::Right, 120, kIdExportButton,
                            [this] { DoExport(); }, true);
}

void TMainForm::TImpl::ReloadSessions() {
  if (FBusy) return;
  FExport.Reload(ScanSessions(FLoc));
  SetWindowTextUtf8(FExportStatus, FExport.Sessions().empty() ? NoSessionsText(FLoc) : "");
  FillExportList();
}

void TMainForm::TImpl::FillExportList() {
  FExport.SetFilter(WindowText(FSearch), IsTicked(FShowArchived));
  FExportView->Reload();
  UpdateExportSummary();
}

void TMainForm::TImpl::UpdateExportSummary() {
  const TSelectionTotals totals = FExport.Totals();
  const std::string summary = SummaryText(totals.Count, FormatSize(totals.Bytes));
  SetWindowTextUtf8(FExportSummary, summary);
  // The label is as wide as its text.
  const int width = DesignTextWidth(FExportSummary, summary);
  // Moving the controls repaints them: only when the text's width changed.
  if (width == FSummaryNode->Dock.Size) return;
  FSummaryNode->Dock.Size = width;
  Layout();
}

void TMainForm::TImpl::FilterChanged() { FillExportList(); }

void TMainForm::TImpl::TickAllExport() {
  FExport.TickAllListed();
  FExportView->RedrawTicks();
  UpdateExportSummary();
}

void TMainForm::TImpl::TickNoneExport() {
  FExport.TickNone();
  FExportView->RedrawTicks();
  UpdateExportSummary();
}

void TMainForm::TImpl::DoExport() {
  if (FBusy) return;
  UpdateExportSummary();
  TExportJob job;
  job.Chosen = FExport.Chosen();
  if (job.Chosen.empty()) {
    ShowMessageDialog(FWindow, TDialogKind::Information, std::string(kNothingTickedText));
    return;
  }
  const std::optional<std::string> target = AskPackageToSave(
      FWindow, ProposedPackageName(LocalNow()), GetEnv("USERPROFILE") + "\\Downloads");
  if (!target) return;
  job.ZipName = FullPath(*target);
  // The open package is locked against writing: the export would fail at its very end with the
  // system's "used by another process", which points nowhere.
  if (FPackage && PathCaseKey(FullPath(FPackage->ZipFile())) == PathCaseKey(job.ZipName)) {
    ShowMessageDialog(FWindow, TDialogKind::Warning, OpenPackageTargetText(job.ZipName));
    return;
  }
  job.Options = {.Memory = IsTicked(FExpMemory), .History = IsTicked(FExpHistory)};
  job.Loc = FLoc;
  auto result = std::make_shared<std::string>();
  StartJob([job, result](const TProgressProc& progress) { *result = RunExportJob(job, progress); },
           FExportStatus, [this, zipName = job.ZipName, result](const std::string& error) {
             if (!error.empty()) {
               SetWindowTextUtf8(FExportStatus, "");
               ShowMessageDialog(FWindow, TDialogKind::Error,
                                 std::string(kExportFailedPrefix) + error);
               return;
             }
             SetWindowTextUtf8(FExportStatus, *result);
             Seams.ShowInExplorer(zipName);
           });
}
