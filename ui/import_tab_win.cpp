// The import tab: opening a package (dialog, drop, command line) and its description, the rule
// grid, the account choice, the preview list with its ticks and statuses, the options and the
// import job. Every rule edit builds a new mapper and a whole new preview at once; the list
// control only asks for the rows it shows, so that stays quick for large packages.
#include <windows.h>
#include <commctrl.h>

#include "storage/import/import.h"
#include "storage/import/import_preview.h"
#include "storage/local/locations.h"
#include "storage/local/running.h"
#include "storage/package/package_reader.h"
#include "storage/package/progress.h"
#include "system/environment.h"
#include "system/wide_win.h"
#include "ui/dialogs_win.h"
#include "ui/export_rows.h"
#include "ui/form_win.h"
#include "ui/format.h"
#include "ui/import_rows.h"
#include "ui/jobs.h"
#include "ui/window_texts.h"

void TMainForm::TImpl::BuildImportTab() {
  HWND page = FImportPage;
  TLayoutNode& top = AddBar(FImportRoot, TDock::Top);
  AddButton(page, top, "Export-Datei öffnen …", TDock::Left, 160, kIdOpenPackage,
            [this] { OpenPackageDialog(); });
  FImpInfo = AddLabel(page, top, Docked(TDock::Client, 0, {8, 0, 0, 0}),
                      "Export-Datei (.zip) öffnen oder auf dieses Fenster ziehen. Auch Exporte "
                      "der Mac-Fassung.",
                      kIdImpInfo, SS_CENTERIMAGE | SS_LEFTNOWORDWRAP);
  FDropHint = AddLabel(page, FImportRoot, Docked(TDock::Client), "Export-Datei hierher ziehen",
                       kIdDropHint, SS_CENTER | SS_CENTERIMAGE);

  // Hidden until a package is open.
  FImportPanel = CreatePanel(page, kIdImportPanel);
  TLayoutNode& panel = FImportRoot.Add(Docked(TDock::Client), FImportPanel);
  panel.OwnsChildren = true;
  panel.Dock.Visible = false;
  FPanelNode = &panel;
  BuildRulesGroup(panel);

  TLayoutNode& accounts = AddBar(panel, TDock::Top);
  FAccountLabel = AddLabel(FImportPanel, accounts, Docked(TDock::Left), std::string(kAccountLabel), kIdAccountLabel,
                           SS_CENTERIMAGE);
  FAccountBox = CreateControl(FImportPanel, WC_COMBOBOXW, "",
                              WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, kIdAccountBox);
  accounts.Add(Docked(TDock::Left, 460), FAccountBox).DropDownHeight = 200;
  FCommands[kIdAccountBox] = [this] { FillPreview(); };
  ShowNode(accounts, false);
  FAccountBar = &accounts;

  FImportList = CreateControl(FImportPanel, WC_LISTVIEWW, "",
                              WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS,
                              kIdImportList, WS_EX_CLIENTEDGE);
  FImportView = std::make_unique<TCheckListView>(
      FImportList,
      TCheckListModel{
          .RowCount = [this] { return FImport.RowCount(); },
          .Cell = [this](std::size_t row, std::size_t column) {
            return ImportColumnTexts(FImport.Row(row), IsTicked(FOverwrite))[column];
          },
          .IsTicked = [this](std::size_t row) { return FImport.IsTicked(row); },
          .SetTicked = [this](std::size_t row, bool ticked) { FImport.SetTicked(row, ticked); },
          .Changed = [] {},
      });
  static constexpr int kWidths[] = {300, 380, 200};
  for (std::size_t i = 0; i < kImportColumns.size(); ++i)
    FImportView->AddColumn(std::string(kImportColumns[i]), Scale(kWidths[i], FDpi));
  panel.Add(PixelMargins(Docked(TDock::Client, 0, {3, 3, 3, 3})), FImportList);

  FImpStatus = AddLabel(FImportPanel, panel, Docked(TDock::Bottom, 17, {9, 0, 9, 6}), "",
                        kIdImpStatus, SS_LEFTNOWORDWRAP);
  BuildImportActions(panel);
}

void TMainForm::TImpl::BuildRulesGroup(TLayoutNode& panel) {
  HWND group = CreateControl(FImportPanel, WC_BUTTONW,
                             " Pfade umschreiben (die längste passende Regel gilt) ", BS_GROUPBOX,
                             kIdRulesGroup);
  TLayoutNode& box = panel.Add(Docked(TDock::Top, 150, {6, 6, 6, 0}), group);
  box.Padding = {6, 18, 6, 8};
  FRules = std::make_unique<TRuleGridView>(FImportPanel, kIdRules, kIdRuleEditor, FRuleRows, FDpi,
                                           [this] { Guarded([this] { FillPreview(); }); });
  box.Add(Docked(TDock::Client), FRules->List());
  TLayoutNode& buttons = box.Add(Docked(TDock::Right, 130));
  buttons.Padding = {2, 0, 2, 0};
  AddButton(FImportPanel, buttons, "Regel hinzufügen", TDock::Top, 26, kIdAddRule,
            [this] { AddRule(); });
  buttons.Children.back()->Dock.Margins.Bottom = 6;
  AddButton(FImportPanel, buttons, "Regel entfernen", TDock::Top, 26, kIdRemoveRule,
            [this] { RemoveRule(); });
}

void TMainForm::TImpl::BuildImportActions(TLayoutNode& panel) {
  TLayoutNode& actions = AddBar(panel, TDock::Bottom);
  FOverwrite = AddCheckBox(FImportPanel, actions, "Vorhandene überschreiben", 190, false,
                           kIdOverwrite, [this] { FillPreview(); });
  FImpMemory = AddCheckBox(FImportPanel, actions, "Projekt-Memory", 130, true, kIdImpMemory);
  FImpHistory = AddCheckBox(FImportPanel, actions, "Dateiversionen", 130, true, kIdImpHistory);
  AddButton(FImportPanel, actions, "Keine", TDock::Right, 70, kIdImpTickNone,
            [this] { TickNoneImport(); });
  AddButton(FImportPanel, actions, "Alle", TDock::Right, 70, kIdImpTickAll,
            [this] { TickAllImport(); });
  FImportButton = AddButton(FImportPanel, actions, "Importieren", TDock::Right, 110,
                            kIdImportButton, [this] { DoImport(); }, true);

  FOverwriteTip = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                    WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                                    CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, FWindow, nullptr,
                                    ::GetModuleHandleW(nullptr), nullptr);
  std::wstring tip = ToWide(OverwriteTipText(FLoc.BackupsDir()));
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = FImportPanel;
  tool.uId = reinterpret_cast<UINT_PTR>(FOverwrite);
  tool.lpszText = tip.data();
  ::SendMessageW(FOverwriteTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

// --- Opening --------------------------------------------------------------------------------

void TMainForm::TImpl::OpenPackageDialog() {
  if (FBusy) return;
  const std::optional<std::string> chosen =
      AskPackageToOpen(FWindow, GetEnv("USERPROFILE") + "\\Downloads");
  if (chosen) OpenPackage(FullPath(*chosen));
}

void TMainForm::TImpl::OpenPackage(const std::string& fileName) {
  if (FBusy) return;
  std::unique_ptr<TImportPackage> package;
  try {
    package = TImportPackage::Open(fileName);
  } catch (const std::exception& e) {
    // The package that was open stays open, with everything the tab shows of it.
    ShowMessageDialog(FWindow, TDialogKind::Error, e.what());
    return;
  }
  // The rows point into the manifest of the package about to be freed: they go first.
  FImport.Open({});
  FImportView->Reload();
  FPackage = std::move(package);
  SetWindowTextUtf8(FImpInfo, PackageDescription(*FPackage, CreatedAtShown(FPackage->Manifest().CreatedAt)));
  // The rules typed for an earlier package do not fit this one.
  FRuleRows.SetRules(DefaultPathRules(FPackage->Manifest(), FLoc));
  FRules->Reload();
  ::SendMessageW(FAccountBox, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  FillAccounts();
  FImport.Open(Preview());
  FImportView->Reload();
  ::ShowWindow(FDropHint, SW_HIDE);
  ShowNode(*FPanelNode, true);
  Layout();
  SetWindowTextUtf8(FImpStatus, FAccounts.empty() ? NoAccountFolderText(FLoc) : "");
}

// --- Accounts, rules, preview ---------------------------------------------------------------

void TMainForm::TImpl::FillAccounts() {
  const std::optional<TAccountDir> selected = SelectedAccount();
  FAccounts = FLoc.AccountDirs();
  ::SendMessageW(FAccountBox, CB_RESETCONTENT, 0, 0);
  for (const TAccountDir& account : FAccounts) {
    const std::wstring caption = ToWide(account.Caption());
    ::SendMessageW(FAccountBox, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(caption.c_str()));
  }
  const std::int32_t index = AccountToSelect(FAccounts, selected ? selected->Id() : "",
                                             FPackage ? &FPackage->Manifest() : nullptr);
  ::SendMessageW(FAccountBox, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  // With a single account that one is the target, and there is nothing to choose.
  const bool shown = FAccounts.size() >= 2;
  TDockItem& label = FAccountBar->Children.front()->Dock;
  const int width = DesignTextWidth(FAccountLabel, std::string(kAccountLabel));
  // Moving the controls repaints them: only when the bar comes, goes or changes its width.
  if (shown == FAccountBar->Dock.Visible && width == label.Size) return;
  label.Size = width;
  ShowNode(*FAccountBar, shown);
  Layout();
}

void TMainForm::TImpl::RefreshAccounts() {
  if (!FPackage) return;
  const std::optional<TAccountDir> before = SelectedAccount();
  FillAccounts();
  const std::optional<TAccountDir> after = SelectedAccount();
  // The statuses depend on the target account; the ticks are kept across a new preview.
  if (before.has_value() != after.has_value() || (before && before->Id() != after->Id())) FillPreview();
  SetWindowTextUtf8(FImpStatus, FAccounts.empty() ? NoAccountFolderText(FLoc) : "");
}

std::optional<TAccountDir> TMainForm::TImpl::SelectedAccount() const {
  const auto index = ::SendMessageW(FAccountBox, CB_GETCURSEL, 0, 0);
  if (index < 0 || static_cast<std::size_t>(index) >= FAccounts.size()) return std::nullopt;
  return FAccounts[static_cast<std::size_t>(index)];
}

std::vector<TPathRule> TMainForm::TImpl::RulesFromGrid() const { return FRuleRows.Rules(); }

TPathMapper TMainForm::TImpl::BuildMapper() const {
  return TPathMapper(RulesFromGrid(), FPackage && FPackage->Manifest().SourceWindows(), true);
}

std::vector<TImportPreview> TMainForm::TImpl::Preview() const {
  const std::optional<TAccountDir> account = SelectedAccount();
  return BuildImportPreview(*FPackage, BuildMapper(), account.value_or(TAccountDir{}),
                            account.has_value());
}

void TMainForm::TImpl::FillPreview() {
  if (!FPackage) return;
  FImport.Refresh(Preview());
  FImportView->Reload();
}

void TMainForm::TImpl::AddRule() {
  FRuleRows.AddRule(FPackage ? FPackage->Manifest().SourceHome : "", FLoc.Home);
  FRules->Reload();
  FillPreview();
}

void TMainForm::TImpl::RemoveRule() {
  FRuleRows.RemoveRule();
  FRules->Reload();
  FillPreview();
}

void TMainForm::TImpl::TickAllImport() {
  FImport.TickAll();
  FImportView->RedrawTicks();
}

void TMainForm::TImpl::TickNoneImport() {
  FImport.TickNone();
  FImportView->RedrawTicks();
}

// --- The import -----------------------------------------------------------------------------

bool TMainForm::TImpl::ClaudeHasEnded() {
  while (IsClaudeRunning()) {
    const int choice = ShowMessageDialog(
        FWindow, TDialogKind::Warning, std::string(kClaudeRunningQuestion),
        {{IDRETRY, "&Wiederholen"}, {IDIGNORE, "&Ignorieren"}, {IDCANCEL, "Abbrechen"}});
    if (choice == IDIGNORE) return true;
    if (choice != IDRETRY) return false;
  }
  return true;
}

void TMainForm::TImpl::DoImport() {
  if (FBusy || !FPackage) return;
  // The no-account text tells the user to start a session in Claude and try again: trying
  // again must see the folder that Claude has made meanwhile.
  RefreshAccounts();
  const std::optional<TAccountDir> account = SelectedAccount();
  if (!account) {
    ShowMessageDialog(FWindow, TDialogKind::Warning, std::string(kNoAccountText));
    return;
  }
  TImportJob job;
  job.Ids = FImport.TickedIds();
  if (job.Ids.empty()) {
    ShowMessageDialog(FWindow, TDialogKind::Information, std::string(kNothingTickedText));
    return;
  }
  if (!ClaudeHasEnded()) return;
  // The package stays the window's: no other one can be opened while the job runs.
  job.Package = FPackage.get();
  job.Rules = RulesFromGrid();
  job.Account = *account;
  job.Options = {.Overwrite = IsTicked(FOverwrite),
                 .Memory = IsTicked(FImpMemory),
                 .History = IsTicked(FImpHistory)};
  job.Loc = FLoc;
  auto result = std::make_shared<TImportResult>();
  StartJob([job, result](const TProgressProc& progress) { *result = RunImportJob(job, progress); },
           FImpStatus, [this, result](const std::string& error) {
             SetWindowTextUtf8(FImpStatus, "");
             if (error.empty()) {
               ShowMessageDialog(FWindow, TDialogKind::Information, ImportResultText(*result));
             } else {
               ShowMessageDialog(FWindow, TDialogKind::Error,
                                 std::string(kImportFailedPrefix) + error);
             }
             // Whatever was written, the statuses show the new state.
             FillAccounts();
             FillPreview();
           });
}
