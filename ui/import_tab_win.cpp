// The import tab: opening a package (dialog, drop, command line) and its description, the rule
// grid, the account choice, the preview list with its ticks and statuses, the options and the
// import job. Every rule edit builds a new mapper and a whole new preview at once; the list
// control only asks for the rows it shows, so that stays quick for large packages.
#include "ui/import_tab_win.h"

#include <commctrl.h>

#include "base/progress.h"
#include "jobs/jobs_win.h"
#include "jobs/local_time_win.h"
#include "paths/rule_target.h"
#include "storage/import/import.h"
#include "storage/import/import_preview.h"
#include "storage/local/locations.h"
#include "storage/package/package_reader.h"
#include "system/environment.h"
#include "system/wide_win.h"
#include "ui/controls_win.h"
#include "ui/dialogs_win.h"
#include "ui/uHaupt.h"
#include "view/export_rows.h"
#include "view/import_rows.h"
#include "view/window_texts.h"

TImportTab::TImportTab(TFormHost& AHost, HWND APage) : FHost(AHost), FPage(APage) {
  BuildTopBar();
  // Hidden until a package is open.
  FImportPanel = FHost.Builder().CreatePage(FPage, kIdImportPanel);
  TLayoutNode& panel = FRoot.Add(Docked(TDock::Client), FImportPanel);
  panel.OwnsChildren = true;
  panel.Dock.Visible = false;
  FPanelNode = &panel;
  BuildRulesGroup(panel);
  BuildAccountBar(panel);
  BuildList(panel);
  FStatus = std::make_unique<TJobStatus>(FHost.Builder(), FImportPanel, panel,
                                         TJobStatusArgs{.TextId = kIdImpStatus,
                                                        .BarId = kIdImpProgress,
                                                        .StopId = kIdImpStop,
                                                        .MeterId = kIdImpMeter,
                                                        .OnStop = [this] { FHost.StopJob(); }});
  BuildImportActions(panel);
  BuildOverwriteTip();
}

void TImportTab::BuildTopBar() {
  TControlBuilder& build = FHost.Builder();
  TLayoutNode& top = build.AddBar(FRoot, TDock::Top);
  FOpenButton = build.AddButton(FPage, top,
                                {.Caption = kOpenPackageCaption,
                                 .Side = TDock::Left,
                                 .Size = 160,
                                 .Id = kIdOpenPackage,
                                 .OnClick = [this] { OpenPackageDialog(); }});
  FVerifyButton = build.AddButton(FPage, top,
                                  {.Caption = kVerifyCaption,
                                   .Side = TDock::Left,
                                   .Size = 80,
                                   .Id = kIdVerifyButton,
                                   .OnClick = [this] { DoVerify(); }});
  ::EnableWindow(FVerifyButton, FALSE);
  FImpInfo = build.AddLabel(FPage, top,
                            {.Text = kOpenPackageHint,
                             .Side = TDock::Client,
                             .Margins = {8, 0, 0, 0},
                             .Id = kIdImpInfo,
                             .Style = SS_CENTERIMAGE | SS_LEFTNOWORDWRAP});
  FDropHint = build.AddLabel(FPage, FRoot,
                             {.Text = kDropHint,
                              .Side = TDock::Client,
                              .Id = kIdDropHint,
                              .Style = SS_CENTER | SS_CENTERIMAGE});
}

void TImportTab::BuildRulesGroup(TLayoutNode& panel) {
  TControlBuilder& build = FHost.Builder();
  TLayoutNode& box = build.AddGroupBox(
      FImportPanel, panel,
      {.Caption = kRulesGroupCaption, .Size = 150, .Margins = {6, 6, 6, 0}, .Id = kIdRulesGroup});
  FRules = std::make_unique<TRuleGridView>(
      FImportPanel, kIdRules, kIdRuleEditor, FRuleRows, FHost.Dpi(),
      [this] { FHost.Guarded([this] { FillPreview(); }); },
      // The edit ends where its effect shows: the list of
      // the sessions with their folders on this computer.
      [this] { FocusThroughDialogManager(FImportList); });
  box.Add(Docked(TDock::Client), FRules->List());
  TLayoutNode& buttons = box.Add(Docked(TDock::Right, 130));
  buttons.Padding = {2, 0, 2, 0};
  build.AddButton(FImportPanel, buttons,
                  {.Caption = kAddRuleCaption,
                   .Side = TDock::Top,
                   .Size = 26,
                   .Id = kIdAddRule,
                   .OnClick = [this] { AddRule(); }});
  buttons.Children.back()->Dock.Margins.Bottom = 6;
  build.AddButton(FImportPanel, buttons,
                  {.Caption = kRemoveRuleCaption,
                   .Side = TDock::Top,
                   .Size = 26,
                   .Id = kIdRemoveRule,
                   .OnClick = [this] { RemoveRule(); }});
}

void TImportTab::BuildAccountBar(TLayoutNode& panel) {
  TControlBuilder& build = FHost.Builder();
  TLayoutNode& accounts = build.AddBar(panel, TDock::Top);
  // Its "&" is the access key of the account box just after it.
  FAccountLabel = build.AddLabel(FImportPanel, accounts,
                                 {.Text = kAccountLabel,
                                  .Id = kIdAccountLabel,
                                  .Style = SS_CENTERIMAGE,
                                  .HasAccessKey = true});
  FAccountBox = build.AddDropDown(
      FImportPanel, accounts,
      {.Size = 460, .Margins = {}, .Id = kIdAccountBox, .OnChange = [this] { FillPreview(); }});
  ShowNode(accounts, false);
  FAccountBar = &accounts;
}

void TImportTab::BuildList(TLayoutNode& panel) {
  FImportList = FHost.Builder().AddListView(
      FImportPanel, panel,
      {.Label = kImportListLabel, .LabelId = kIdImportListLabel, .Id = kIdImportList});
  FImportView = std::make_unique<TCheckListView>(
      FImportList,
      TCheckListModel{
          .RowCount = [this] { return FImport.RowCount(); },
          .Cell =
              [this](std::size_t row, std::size_t column) {
                return ImportColumnTexts(FImport.Row(row), FImport.IsTicked(row),
                                         IsTicked(FOverwrite))[column];
              },
          .RowId = [this](std::size_t row) { return FImport.Row(row).Session->SessionId; },
          .SortByColumn = [this](int column) { FImport.SortByColumn(column); },
          .Order = [this] { return FImport.Order(); },
          .IsTicked = [this](std::size_t row) { return FImport.IsTicked(row); },
          .SetTicked = [this](std::size_t row, bool ticked) { FImport.SetTicked(row, ticked); },
          .Changed = [] {},
      });
  static constexpr int kWidths[] = {300, 380, 200};
  for (std::size_t i = 0; i < kImportColumns.size(); ++i)
    FImportView->AddColumn(kImportColumns[i], Scale(kWidths[i], FHost.Dpi()));
}

void TImportTab::BuildImportActions(TLayoutNode& panel) {
  TControlBuilder& build = FHost.Builder();
  TLayoutNode& actions = build.AddBar(panel, TDock::Bottom);
  FOverwrite = build.AddCheckBox(
      FImportPanel, actions,
      {.Caption = kOverwriteCaption, .Size = 190, .Id = kIdOverwrite, .OnClick = [this] {
         FillPreview();
         ShowIdleStatus();
       }});
  FImpMemory = build.AddCheckBox(
      FImportPanel, actions,
      {.Caption = kImpMemoryCaption, .Size = 130, .Ticked = true, .Id = kIdImpMemory});
  FImpHistory = build.AddCheckBox(
      FImportPanel, actions,
      {.Caption = kImpHistoryCaption, .Size = 130, .Ticked = true, .Id = kIdImpHistory});
  build.AddButton(FImportPanel, actions,
                  {.Caption = kTickNoneCaption,
                   .Side = TDock::Right,
                   .Size = 70,
                   .Id = kIdImpTickNone,
                   .OnClick = [this] { TickNoneImport(); }});
  build.AddButton(FImportPanel, actions,
                  {.Caption = kTickAllCaption,
                   .Side = TDock::Right,
                   .Size = 70,
                   .Id = kIdImpTickAll,
                   .OnClick = [this] { TickAllImport(); }});
  FImportButton = build.AddButton(FImportPanel, actions,
                                  {.Caption = kImportCaption,
                                   .Side = TDock::Right,
                                   .Size = 110,
                                   .Id = kIdImportButton,
                                   .OnClick = [this] { DoImport(); },
                                   .IsDefault = true});
}

void TImportTab::BuildOverwriteTip() {
  // The main window is the owner, so Windows destroys the tip together with it.
  FOverwriteTip = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                    WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                                    CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, FHost.Window(),
                                    nullptr, ::GetModuleHandleW(nullptr), nullptr);
  // A named, writable string because lpszText is a non-const pointer. It has to last only until
  // TTM_ADDTOOLW returns, since the tooltip control keeps its own copy of the text.
  std::wstring tip = ToWide(OverwriteTipText(FHost.Locations().BackupsDir()));
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  // TTF_IDISHWND makes uId mean a window handle instead of a number. TTF_SUBCLASS lets the tooltip
  // watch the check box's mouse messages itself, so the message loop need not relay them.
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = FImportPanel;
  tool.uId = reinterpret_cast<UINT_PTR>(FOverwrite);
  tool.lpszText = tip.data();
  ::SendMessageW(FOverwriteTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

bool TImportTab::OnNotify(NMHDR& header, LRESULT& result) {
  // The sender is compared first, so notifications from other controls never reach the list view's
  // handler and come back as not handled.
  return header.hwndFrom == FImportList && FImportView->OnNotify(header, result);
}

void TImportTab::SetBusy(bool busy) {
  ::EnableWindow(FImportButton, !busy);
  // Another package waits for the job's end, which reads the open one.
  ::EnableWindow(FOpenButton, !busy);
  ::EnableWindow(FVerifyButton, !busy && FPackage);
}

void TImportTab::ApplyDpi(int dpi) {
  FHintFont = MakeWindowFont(14, dpi);
  ::SendMessageW(FDropHint, WM_SETFONT, reinterpret_cast<WPARAM>(FHintFont.Get()), TRUE);
  FRules->ApplyDpi(dpi);
}

// Greys the drop hint and leaves all other static controls to the caller by returning false. The
// text background and the brush use the same system colour, so no box shows behind the words.
bool TImportTab::OnStaticColor(HDC dc, HWND control, LRESULT& result) {
  if (control != FDropHint) return false;
  ::SetTextColor(dc, RGB(128, 128, 128));
  ::SetBkColor(dc, ::GetSysColor(COLOR_BTNFACE));
  // A system colour brush belongs to Windows: it is not freed here, and answering each paint with
  // it uses up no handles.
  result = reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_BTNFACE));
  return true;
}

std::string TImportTab::PackageFile() const {
  return FPackage ? FPackage->ZipFile() : std::string();
}

// --- Opening --------------------------------------------------------------------------------

void TImportTab::OpenPackageDialog() {
  if (FHost.Busy()) return;
  const std::optional<std::string> chosen =
      AskPackageToOpen(FHost.Window(), GetEnv("USERPROFILE") + "\\Downloads");
  if (chosen) OpenPackage(FullPath(*chosen));
}

void TImportTab::OpenPackage(const std::string& fileName) {
  if (FHost.Busy()) return;
  std::unique_ptr<TImportPackage> package;
  try {
    package = TImportPackage::Open(fileName);
  } catch (const std::exception& e) {
    // The package that was open stays open, with everything the tab shows of it.
    ShowMessageDialog(FHost.Window(), TDialogKind::Error, e.what());
    return;
  }
  // The rows point into the manifest of the package about to be freed: they go first.
  FImport.Open({}, {});
  FImportView->Reload();
  FPackage = std::move(package);
  ::EnableWindow(FVerifyButton, TRUE);
  SetWindowTextUtf8(FImpInfo,
                    PackageDescription(*FPackage, CreatedAtShown(FPackage->Manifest().CreatedAt)));
  // The rules typed for an earlier package do not fit this one.
  FRuleRows.SetRules(DefaultPathRules(FPackage->Manifest(), FHost.Locations()));
  FRules->Reload();
  ::SendMessageW(FAccountBox, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  FillAccounts();
  FImport.Open(Preview(), {.Overwrite = IsTicked(FOverwrite)});
  FImportView->Reload();
  ::ShowWindow(FDropHint, SW_HIDE);
  ShowNode(*FPanelNode, true);
  FHost.Layout();
  ShowIdleStatus();
}

// --- Accounts, rules, preview ---------------------------------------------------------------

void TImportTab::FillAccounts() {
  const std::optional<TAccountDir> selected = SelectedAccount();
  FAccounts = FHost.Locations().AccountDirs();
  ::SendMessageW(FAccountBox, CB_RESETCONTENT, 0, 0);
  for (const TAccountDir& account : FAccounts) {
    const std::wstring caption = ToWide(account.Caption());
    ::SendMessageW(FAccountBox, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(caption.c_str()));
  }
  const std::int32_t index = AccountToSelect(FAccounts, selected ? selected->Id() : "",
                                             FPackage ? &FPackage->Manifest() : nullptr,
                                             FHost.Locations().InstalledEdition);
  ::SendMessageW(FAccountBox, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  // With a single account that one is the target, and there is nothing to choose.
  const bool shown = FAccounts.size() >= 2;
  TDockItem& label = FAccountBar->Children.front()->Dock;
  const int width = FHost.DesignTextWidth(FAccountLabel, WithoutAccessMark(kAccountLabel));
  // Moving the controls repaints them: only when the bar comes, goes or changes its width.
  if (shown == FAccountBar->Dock.Visible && width == label.Size) return;
  label.Size = width;
  ShowNode(*FAccountBar, shown);
  FHost.Layout();
}

void TImportTab::RefreshAccounts() {
  if (!FPackage) return;
  const std::optional<TAccountDir> before = SelectedAccount();
  FillAccounts();
  const std::optional<TAccountDir> after = SelectedAccount();
  // The statuses depend on the target account; the ticks are kept across a new preview.
  if (before.has_value() != after.has_value() || (before && before->Id() != after->Id()))
    FillPreview();
  ShowIdleStatus();
}

void TImportTab::ShowIdleStatus() const {
  // While the job runs, its reports have the status line.
  if (FStatus->Running()) return;
  if (FAccounts.empty()) {
    FStatus->SetText(NoAccountFolderText(FHost.Locations()));
  } else {
    FStatus->SetText(IsTicked(FOverwrite) ? OverwriteTipText(FHost.Locations().BackupsDir()) : "");
  }
}

// Returns a copy, which stays valid when FillAccounts replaces the list. CB_GETCURSEL gives -1
// without a selection, and that ends as nullopt.
std::optional<TAccountDir> TImportTab::SelectedAccount() const {
  const auto index = ::SendMessageW(FAccountBox, CB_GETCURSEL, 0, 0);
  if (index < 0 || static_cast<std::size_t>(index) >= FAccounts.size()) return std::nullopt;
  return FAccounts[static_cast<std::size_t>(index)];
}

std::vector<TPathRule> TImportTab::RulesFromGrid() const { return FRuleRows.Rules(); }

TPathMapper TImportTab::BuildMapper() const {
  return TPathMapper(RulesFromGrid(),
                     {.SourceWindows = FPackage && FPackage->Manifest().SourceWindows()});
}

std::vector<TImportPreview> TImportTab::Preview() const {
  return BuildImportPreview(*FPackage, BuildMapper(), SelectedAccount());
}

void TImportTab::Reread() {
  if (!FPackage) return;
  RefreshAccounts();
  FillPreview();
}

// The one path for a changed rule, account or overwrite option. Refresh keeps the ticks, and
// without a package there is nothing to preview, so a call then does nothing.
void TImportTab::FillPreview() {
  if (!FPackage) return;
  FImport.Refresh(Preview());
  FImportView->Reload();
}

void TImportTab::AddRule() {
  // Offers the package's source home and the home folder on this computer as the starting values;
  // without a package the source side is empty.
  FRuleRows.AddRule(FPackage ? FPackage->Manifest().SourceHome : "", FHost.Locations().Home);
  // The grid must know the added row before MoveTo below can go to it.
  FRules->Reload();
  FillPreview();
  // The new rule is there to be edited: its first cell takes the focus, its text selected.
  FRules->MoveTo(FRuleRows.Current(), 0);
  FocusThroughDialogManager(FRules->Editor());
}

void TImportTab::RemoveRule() {
  FRuleRows.RemoveRule();
  FRules->Reload();
  FillPreview();
}

void TImportTab::TickAllImport() {
  FImport.TickAll();
  // Ticks affect neither the rows nor their status texts, so redrawing them is enough and no new
  // preview is built.
  FImportView->RedrawTicks();
}

void TImportTab::TickNoneImport() {
  FImport.TickNone();
  FImportView->RedrawTicks();
}

// --- The import -----------------------------------------------------------------------------

void TImportTab::DoImport() {
  if (FHost.Busy() || !FPackage) return;
  // The no-account text tells the user to start a session in Claude and try again: trying
  // again must see the folder that Claude has made meanwhile.
  RefreshAccounts();
  const std::optional<TAccountDir> account = SelectedAccount();
  if (!account) {
    ShowMessageDialog(FHost.Window(), TDialogKind::Warning, kNoAccountText);
    return;
  }
  // A rule the grid marks would write its target into every session as it stands.
  const std::string refused = RelativeTargetsText(RulesFromGrid());
  if (!refused.empty()) {
    ShowMessageDialog(FHost.Window(), TDialogKind::Warning, refused);
    return;
  }
  TImportJob job;
  job.Ids = FImport.TickedIds();
  if (job.Ids.empty()) {
    ShowMessageDialog(FHost.Window(), TDialogKind::Information, kNothingTickedText);
    return;
  }
  if (!AskToQuitClaude(FHost.Window())) return;
  // The package stays the window's: no other one can be opened while the job runs.
  job.Package = FPackage.get();
  job.Rules = RulesFromGrid();
  job.Account = *account;
  job.Options = {.Overwrite = IsTicked(FOverwrite),
                 .Memory = IsTicked(FImpMemory),
                 .History = IsTicked(FImpHistory)};
  job.Loc = FHost.Locations();
  auto result = std::make_shared<TImportResult>();
  FHost.StartJob(
      [job, result](const TJobProgress& progress) { *result = RunImportJob(job, progress); },
      *FStatus,
      [this, result, ids = job.Ids](const TJobEnd& end) {
        ShowIdleStatus();
        if (!ShowJobFailure(FHost.Window(), *FStatus, end, kImportFailedPrefix))
          ShowMessageDialog(FHost.Window(), TDialogKind::Information, ImportResultText(*result));
        // Whatever was written, the statuses show the new state, and what is done is no
        // longer ticked.
        FillAccounts();
        FillPreview();
        FImport.UntickPresent(ids);
        FImportView->Reload();
      });
}

// --- The package check ----------------------------------------------------------------------

void TImportTab::DoVerify() {
  if (FHost.Busy() || !FPackage) return;
  // The package stays the window's: no other one can be opened while the job runs.
  const TVerifyJob job{FPackage.get()};
  auto checked = std::make_shared<TImportPackage::TVerifyResult>();
  FHost.StartJob(
      [job, checked](const TJobProgress& progress) { *checked = RunVerifyJob(job, progress); },
      *FStatus,
      [this, checked](const TJobEnd& end) {
        ShowIdleStatus();
        if (ShowJobFailure(FHost.Window(), *FStatus, end, kVerifyFailedPrefix)) return;
        ShowVerifyResult(*checked);
      });
}

void TImportTab::ShowVerifyResult(const TImportPackage::TVerifyResult& checked) const {
  const std::string report = VerifyResultText(checked);
  if (checked.Problems.size() <= kProblemsInMessage) {
    ShowMessageDialog(FHost.Window(),
                      checked.Problems.empty() ? TDialogKind::Information : TDialogKind::Warning,
                      report);
    return;
  }
  // The verdict is the report's last line; the problems come before it, one per line.
  const std::size_t verdict = report.rfind("\r\n");
  ShowReportDialog(FHost.Window(), TDialogKind::Warning, report.substr(verdict + 2),
                   report.substr(0, verdict));
}
