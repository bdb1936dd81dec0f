#pragma once
// The export tab: search, archived switch, the session list with check boxes, summary, status,
// options and the export job.
#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "ui/check_list_win.h"
#include "ui/control_id_win.h"
#include "ui/job_status_win.h"
#include "ui/tab_win.h"
#include "view/export_list.h"

// The export tab's controls (their numbering: ui/control_id_win.h).
inline constexpr TControlId kIdSearch{101};
inline constexpr TControlId kIdShowArchived{102};
inline constexpr TControlId kIdTickNone{103};
inline constexpr TControlId kIdTickAll{104};
inline constexpr TControlId kIdReload{105};
inline constexpr TControlId kIdExportList{106};
inline constexpr TControlId kIdExportStatus{107};
inline constexpr TControlId kIdExpMemory{108};
inline constexpr TControlId kIdExpHistory{109};
inline constexpr TControlId kIdExportSummary{110};
inline constexpr TControlId kIdExportButton{111};
inline constexpr TControlId kIdExportProgress{131};
inline constexpr TControlId kIdExportStop{132};
inline constexpr TControlId kIdSearchLabel{147};
inline constexpr TControlId kIdExportListLabel{148};
inline constexpr TControlId kIdExportMeter{151};

// What the export needs from outside the tab.
struct TExportTabLinks {
  // The package the import tab holds open (empty when none), which an export must not replace.
  std::function<std::string()> OpenPackage;
  // Shows the new package in Explorer.
  std::function<void(const std::string& file)> ShowInExplorer;
};

class TExportTab final : public TTab {
public:
  // Builds the controls on APage, a page window made for it; scans nothing yet.
  TExportTab(TFormHost& AHost, HWND APage, TExportTabLinks ALinks);

  HWND Page() const override { return FPage; }
  TLayoutNode& Root() override { return FRoot; }
  HWND DefaultButton() const override { return FExportButton; }
  bool OnNotify(NMHDR& header, LRESULT& result) override;
  void SetBusy(bool busy) override;
  void ApplyDpi(int dpi) override;
  void Shown() override {}
  bool OnStaticColor(HDC, HWND, LRESULT&) override { return false; }

  // "Neu einlesen" and F5: scans the local sessions again, keeping the ticks. Raises TError.
  void ReloadSessions();
  void Reread() override { ReloadSessions(); }

private:
  void BuildTopBar();
  void BuildList();
  void BuildActions();
  void FillExportList();
  void UpdateExportSummary();
  // The status line says when the search lists none of the sessions, and no longer once it does.
  void ShowNoMatch();
  void FilterChanged();
  void TickAllExport();
  void TickNoneExport();
  void DoExport();

  TFormHost& FHost;
  HWND FPage;
  TExportTabLinks FLinks;
  TLayoutNode FRoot;
  TExportList FExport;
  std::unique_ptr<TCheckListView> FExportView;
  HWND FSearchLabel = nullptr;
  TLayoutNode* FSearchLabelNode = nullptr;  // as wide as its text in the window's font
  HWND FSearch = nullptr;
  HWND FShowArchived = nullptr;
  HWND FExportList = nullptr;  // the list control that shows the FExport model
  std::unique_ptr<TJobStatus> FStatus;
  HWND FExpMemory = nullptr;
  HWND FExpHistory = nullptr;
  HWND FExportSummary = nullptr;
  HWND FExportButton = nullptr;
  HWND FReloadButton = nullptr;
  TLayoutNode* FSummaryNode = nullptr;
  std::string FNoMatchShown;  // the status line's no-match text, while it shows one
};
