// The import tab as far as the window needs it now: opening a package by dialog, drop or
// command line, its description, and the drop hint. The rule grid, the account choice, the
// preview and the import come with the import itself.
#include <windows.h>
#include <commctrl.h>

#include "system/environment.h"
#include "ui/dialogs_win.h"
#include "ui/form_win.h"
#include "ui/import_rows.h"

void TMainForm::TImpl::BuildImportTab() {
  HWND page = FImportPage;
  TLayoutNode& top = AddBar(FImportRoot, TDock::Top);
  AddButton(page, top, "Export-Datei öffnen …", TDock::Left, 160, kIdOpenPackage,
            [this] { OpenPackageDialog(); });
  FImpInfo = AddLabel(page, top, Docked(TDock::Client, 0, {8, 0, 0, 0}),
                      "Export-Datei (.zip) öffnen oder auf dieses Fenster ziehen. Auch Exporte "
                      "der Mac-Fassung.",
                      kIdImpInfo, SS_CENTERIMAGE | SS_LEFTNOWORDWRAP);
  FDropHint = AddLabel(page, FImportRoot, Docked(TDock::Client), "Export-Datei hierher ziehen", kIdDropHint,
                       SS_CENTER | SS_CENTERIMAGE);
}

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
  FPackage = std::move(package);
  SetWindowTextUtf8(FImpInfo, PackageDescription(*FPackage));
  ::ShowWindow(FDropHint, SW_HIDE);
}
