// The export tab: search, archived switch, the session list with check boxes, summary, status,
// options and the export job. The list is virtual: it asks for the texts and ticks of the rows
// it shows, so a keystroke in the search box rebuilds nothing but the list of listed sessions.
#include <windows.h>
#include <commctrl.h>

#include "system/clock.h"
#include "system/environment.h"
#include "system/wide_win.h"
#include "ui/dialogs_win.h"
#include "ui/form_win.h"
#include "ui/jobs.h"
#include "ui/window_texts.h"

namespace {

constexpr int kUnchecked = 1;  // state image indexes of a list with check boxes
constexpr int kChecked = 2;

bool IsTicked(HWND checkBox) {
  return ::SendMessageW(checkBox, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

// The list keeps 3 pixels to its neighbours at any DPI.
TDockItem PixelMargins(TDockItem item) {
  item.UnscaledMargins = true;
  return item;
}

}  // namespace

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
  ::SendMessageW(FExportList, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                 LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
  // The ticks live in the export list's model; the control asks for them.
  ::SendMessageW(FExportList, LVM_SETCALLBACKMASK, LVIS_STATEIMAGEMASK, 0);
  for (std::size_t i = 0; i < kExportColumns.size(); ++i) {
    static constexpr int kWidths[] = {380, 170, 130, 90, 80};
    AddColumn(FExportList, std::string(kExportColumns[i]), Scale(kWidths[i], FDpi));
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
  ::SendMessageW(FExportList, WM_SETREDRAW, FALSE, 0);
  ::SendMessageW(FExportList, LVM_SETITEMCOUNT, FExport.RowCount(), 0);
  ::SendMessageW(FExportList, WM_SETREDRAW, TRUE, 0);
  ::InvalidateRect(FExportList, nullptr, TRUE);
  UpdateExportSummary();
}

void TMainForm::TImpl::UpdateExportSummary() {
  const TSelectionTotals totals = FExport.Totals();
  const std::string summary = SummaryText(totals.Count, FormatSize(totals.Bytes));
  SetWindowTextUtf8(FExportSummary, summary);
  // The label is as wide as its text.
  const HDC dc = ::GetDC(FExportSummary);
  const HGDIOBJ previous = ::SelectObject(dc, FFont.Get());
  const std::wstring wide = ToWide(summary);
  SIZE extent{};
  ::GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &extent);
  ::SelectObject(dc, previous);
  ::ReleaseDC(FExportSummary, dc);
  const int width = ::MulDiv(extent.cx, 96, FDpi) + 2;
  // Moving the controls repaints them: only when the text's width changed.
  if (width == FSummaryNode->Dock.Size) return;
  FSummaryNode->Dock.Size = width;
  Layout();
}

void TMainForm::TImpl::FilterChanged() { FillExportList(); }

void TMainForm::TImpl::TickAllExport() {
  FExport.TickAllListed();
  ::InvalidateRect(FExportList, nullptr, FALSE);
  UpdateExportSummary();
}

void TMainForm::TImpl::TickNoneExport() {
  FExport.TickNone();
  ::InvalidateRect(FExportList, nullptr, FALSE);
  UpdateExportSummary();
}

void TMainForm::TImpl::ToggleExportRows(const std::vector<int>& rows) {
  if (rows.empty()) return;
  const bool tick = !FExport.IsTicked(static_cast<std::size_t>(rows.front()));
  for (const int row : rows) {
    FExport.SetTicked(static_cast<std::size_t>(row), tick);
    ::SendMessageW(FExportList, LVM_REDRAWITEMS, static_cast<WPARAM>(row), row);
    // Screen readers learn of the new state as of any list view's tick.
    ::NotifyWinEvent(EVENT_OBJECT_STATECHANGE, FExportList, OBJID_CLIENT, row + 1);
  }
  UpdateExportSummary();
}

bool TMainForm::TImpl::OnExportListNotify(NMHDR& header, LRESULT& result) {
  switch (header.code) {
    case LVN_GETDISPINFOW: {
      LVITEMW& item = reinterpret_cast<NMLVDISPINFOW&>(header).item;
      if (item.iItem < 0 || static_cast<std::size_t>(item.iItem) >= FExport.RowCount()) return true;
      const auto row = static_cast<std::size_t>(item.iItem);
      if (item.mask & LVIF_TEXT) {
        const auto columns = ExportColumnTexts(FExport.Row(row));
        FCellText = ToWide(columns[static_cast<std::size_t>(item.iSubItem)]);
        item.pszText = FCellText.data();
      }
      if (item.mask & LVIF_STATE) {
        item.state = INDEXTOSTATEIMAGEMASK(FExport.IsTicked(row) ? kChecked : kUnchecked);
        item.stateMask |= LVIS_STATEIMAGEMASK;
      }
      return true;
    }
    case NM_CLICK: {
      auto& click = reinterpret_cast<NMITEMACTIVATE&>(header);
      LVHITTESTINFO hit{};
      hit.pt = click.ptAction;
      ::SendMessageW(FExportList, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit));
      if (hit.iItem >= 0 && (hit.flags & LVHT_ONITEMSTATEICON)) {
        ToggleExportRows({hit.iItem});
      } else {
        UpdateExportSummary();
      }
      return true;
    }
    case LVN_KEYDOWN: {
      if (reinterpret_cast<NMLVKEYDOWN&>(header).wVKey != VK_SPACE) return false;
      std::vector<int> rows;
      for (int row = -1;
           (row = static_cast<int>(::SendMessageW(FExportList, LVM_GETNEXTITEM, static_cast<WPARAM>(row),
                                                  LVNI_SELECTED))) >= 0;)
        rows.push_back(row);
      ToggleExportRows(rows);
      result = 0;
      return true;
    }
    default:
      return false;
  }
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
