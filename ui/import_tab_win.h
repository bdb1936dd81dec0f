#pragma once
// The import tab: opening a package (dialog, drop, command line) and its description, the rule
// grid, the account choice, the preview list with its ticks and statuses, the options and the
// import job.
#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "paths/path_mapper.h"
#include "storage/import/import_preview.h"
#include "storage/local/locations.h"
#include "storage/package/package_reader.h"
#include "system/handle_win.h"
#include "ui/check_list_win.h"
#include "ui/control_id_win.h"
#include "ui/job_status_win.h"
#include "ui/rule_grid_win.h"
#include "ui/tab_win.h"
#include "view/import_list.h"

// The import tab's controls (their numbering: ui/control_id_win.h).
inline constexpr TControlId kIdOpenPackage{112};
inline constexpr TControlId kIdImpInfo{113};
inline constexpr TControlId kIdDropHint{114};
inline constexpr TControlId kIdImportPanel{115};
inline constexpr TControlId kIdRulesGroup{116};
inline constexpr TControlId kIdRules{117};
inline constexpr TControlId kIdRuleEditor{118};  // the cell editor inside kIdRules
inline constexpr TControlId kIdAddRule{119};
inline constexpr TControlId kIdRemoveRule{120};
inline constexpr TControlId kIdAccountLabel{121};
inline constexpr TControlId kIdAccountBox{122};
inline constexpr TControlId kIdImportList{123};
inline constexpr TControlId kIdImpStatus{124};
inline constexpr TControlId kIdOverwrite{125};
inline constexpr TControlId kIdImpMemory{126};
inline constexpr TControlId kIdImpHistory{127};
inline constexpr TControlId kIdImpTickNone{128};
inline constexpr TControlId kIdImpTickAll{129};
inline constexpr TControlId kIdImportButton{130};
inline constexpr TControlId kIdImpProgress{133};
inline constexpr TControlId kIdImpStop{134};
inline constexpr TControlId kIdVerifyButton{135};
inline constexpr TControlId kIdImportListLabel{149};
inline constexpr TControlId kIdImpMeter{152};

class TImportTab final : public TTab {
public:
  // Builds the controls on APage, a page window made for it; no package is open.
  TImportTab(TFormHost& AHost, HWND APage);

  HWND Page() const override { return FPage; }
  TLayoutNode& Root() override { return FRoot; }
  HWND DefaultButton() const override { return FImportButton; }
  bool OnNotify(NMHDR& header, LRESULT& result) override;
  void SetBusy(bool busy) override;
  void ApplyDpi(int dpi) override;
  // Reads the account folders again: they may have appeared since.
  void Shown() override { RefreshAccounts(); }
  // F5: the account folders and the preview read anew, ticks and order kept.
  void Reread() override;
  bool OnStaticColor(HDC dc, HWND control, LRESULT& result) override;

  // Opens a package (a full path) and fills the tab; a failure shows its message and keeps
  // what was open. Nothing during a job.
  void OpenPackage(const std::string& fileName);
  // The open package's file, or empty.
  std::string PackageFile() const;

private:
  void BuildTopBar();
  void BuildRulesGroup(TLayoutNode& panel);
  void BuildAccountBar(TLayoutNode& panel);
  void BuildList(TLayoutNode& panel);
  void BuildImportActions(TLayoutNode& panel);
  void BuildOverwriteTip();
  void OpenPackageDialog();
  void FillAccounts();
  // Reads the account folders again, keeping the choice, and brings the preview and the status
  // line up to date.
  void RefreshAccounts();
  std::optional<TAccountDir> SelectedAccount() const;
  // The status line while no job reports there: that there is no account folder, or, while
  // overwriting is ticked, where the replaced files are backed up.
  void ShowIdleStatus() const;
  std::vector<TPathRule> RulesFromGrid() const;
  TPathMapper BuildMapper() const;
  // The preview of the open package with the grid's rules and the selected account.
  std::vector<TImportPreview> Preview() const;
  void FillPreview();
  void AddRule();
  void RemoveRule();
  void TickAllImport();
  void TickNoneImport();
  void DoImport();
  // "Prüfen": reads the open package to its end in the background.
  void DoVerify();
  // Up to this many problems the report is a message; a longer one would grow past the screen
  // (40 made a box 1,192 pixels high) and shows in a dialog whose list scrolls.
  static constexpr std::size_t kProblemsInMessage = 10;
  void ShowVerifyResult(const TImportPackage::TVerifyResult& checked) const;

  TFormHost& FHost;
  HWND FPage;
  TLayoutNode FRoot;
  std::unique_ptr<TImportPackage> FPackage;
  std::vector<TAccountDir> FAccounts;  // in the order of FAccountBox's entries
  TImportList FImport;                 // the preview rows and the ticks
  TRuleGrid FRuleRows;
  std::unique_ptr<TRuleGridView> FRules;
  std::unique_ptr<TCheckListView> FImportView;
  TGdiHandle FHintFont;
  HWND FImpInfo = nullptr;
  HWND FDropHint = nullptr;
  HWND FImportPanel = nullptr;
  HWND FAccountLabel = nullptr;
  HWND FAccountBox = nullptr;
  HWND FImportList = nullptr;
  std::unique_ptr<TJobStatus> FStatus;
  HWND FOpenButton = nullptr;
  HWND FVerifyButton = nullptr;
  HWND FOverwrite = nullptr;
  HWND FImpMemory = nullptr;
  HWND FImpHistory = nullptr;
  HWND FImportButton = nullptr;
  HWND FOverwriteTip = nullptr;  // owned by the main window, which destroys it with itself
  TLayoutNode* FPanelNode = nullptr;
  TLayoutNode* FAccountBar = nullptr;
};
