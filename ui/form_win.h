#pragma once
// The main window's inner parts, shared by its files: the layout tree of each tab, the fields,
// and the routines the tabs call. Only ui/ includes this.
#include <windows.h>
#include <shellapi.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "storage/import/import_preview.h"
#include "storage/local/locations.h"
#include "storage/package/package_reader.h"
#include "storage/package/progress.h"
#include "system/handle_win.h"
#include "ui/check_list_win.h"
#include "ui/export_list.h"
#include "ui/import_list.h"
#include "ui/layout.h"
#include "ui/rule_grid_win.h"
#include "ui/uHaupt.h"
#include "ui/controls_win.h"

// One control, or a bar that only groups controls, with its place in its container.
struct TLayoutNode {
  HWND Window = nullptr;  // none for a bar
  TDockItem Dock;
  TSpacing Padding;  // between a bar's edge and its children
  // The children are child windows of Window (a panel) rather than its siblings (a group box).
  bool OwnsChildren = false;
  // A drop-down list's window also holds its opened list, below the place the layout gives it.
  int DropDownHeight = 0;
  std::vector<std::unique_ptr<TLayoutNode>> Children;

  TLayoutNode& Add(const TDockItem& dock, HWND window = nullptr);
};

// Shows or hides the node with every window in it; the next layout gives it room or none.
void ShowNode(TLayoutNode& node, bool visible);

// A step posted by the worker to the window's thread, which takes ownership of it.
using TStep = std::function<void()>;

struct TMainForm::TImpl {
  TFormSeams Seams;
  TLocations FLoc;
  bool FBusy = false;
  bool FCloseWhenDone = false;
  bool FEndLoopOnDestroy = true;
  int FDpi = 96;
  HWND FWindow = nullptr;
  HWND FTabs = nullptr;
  HWND FExportPage = nullptr;
  HWND FImportPage = nullptr;
  TGdiHandle FFont;
  TGdiHandle FHintFont;
  TLayoutNode FExportRoot;
  TLayoutNode FImportRoot;
  // Clicks of buttons and check boxes and changes of edits, by control id.
  std::map<int, std::function<void()>> FCommands;
  std::thread FWorker;

  // Export tab.
  TExportList FExport;
  HWND FSearch = nullptr;
  HWND FShowArchived = nullptr;
  HWND FExportList = nullptr;
  HWND FExportStatus = nullptr;
  HWND FExpMemory = nullptr;
  HWND FExpHistory = nullptr;
  HWND FExportSummary = nullptr;
  HWND FExportButton = nullptr;
  TLayoutNode* FSummaryNode = nullptr;
  std::unique_ptr<TCheckListView> FExportView;

  // Import tab.
  std::unique_ptr<TImportPackage> FPackage;
  std::vector<TAccountDir> FAccounts;  // in the order of FAccountBox's entries
  TImportList FImport;                 // the preview rows and the ticks
  TRuleGrid FRuleRows;
  std::unique_ptr<TRuleGridView> FRules;
  std::unique_ptr<TCheckListView> FImportView;
  HWND FImpInfo = nullptr;
  HWND FDropHint = nullptr;
  HWND FImportPanel = nullptr;
  HWND FAccountLabel = nullptr;
  HWND FAccountBox = nullptr;
  HWND FImportList = nullptr;
  HWND FImpStatus = nullptr;
  HWND FOverwrite = nullptr;
  HWND FImpMemory = nullptr;
  HWND FImpHistory = nullptr;
  HWND FImportButton = nullptr;
  HWND FOverwriteTip = nullptr;  // owned by the window, which destroys it with itself
  TLayoutNode* FPanelNode = nullptr;
  TLayoutNode* FAccountBar = nullptr;

  // main_form_win.cpp
  void Create();
  void Layout();
  void ApplyFonts();
  void ShowPage(int index);
  void SetBusy(bool value);
  // Runs work on the worker thread; its progress texts go to status, then done runs on the
  // window's thread with the error message (empty on success).
  void StartJob(std::function<void(const TProgressProc&)> work, HWND status,
                std::function<void(const std::string& error)> done);
  static void Post(HWND window, std::unique_ptr<TStep> step);
  // Runs a handler; an exception is shown in the general error box.
  void Guarded(const std::function<void()>& handler);
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  bool OnClose();
  void OnDrop(HDROP drop);

  // Control construction (main_form_win.cpp).
  HWND CreateControl(HWND page, const wchar_t* windowClass, const std::string& text, DWORD style,
                     int id, DWORD exStyle = 0);
  // A borderless panel whose controls report to the main window like a page's.
  HWND CreatePanel(HWND parent, int id);
  TLayoutNode& AddBar(TLayoutNode& parent, TDock side);
  HWND AddButton(HWND page, TLayoutNode& bar, const std::string& caption, TDock side, int width,
                 int id, std::function<void()> onClick, bool isDefault = false);
  HWND AddCheckBox(HWND page, TLayoutNode& bar, const std::string& caption, int width,
                   bool ticked, int id, std::function<void()> onClick = {});
  HWND AddLabel(HWND page, TLayoutNode& parent, const TDockItem& dock, const std::string& text,
                int id, DWORD style = 0);
  // The width of text in the window's font, as a design value at 96 DPI.
  int DesignTextWidth(HWND control, const std::string& text) const;

  // export_tab_win.cpp
  void BuildExportTab();
  void ReloadSessions();
  void FillExportList();
  void UpdateExportSummary();
  void FilterChanged();
  void TickAllExport();
  void TickNoneExport();
  void DoExport();

  // import_tab_win.cpp
  void BuildImportTab();
  void BuildRulesGroup(TLayoutNode& panel);
  void BuildImportActions(TLayoutNode& panel);
  void OpenPackageDialog();
  void OpenPackage(const std::string& fileName);
  void FillAccounts();
  // Reads the account folders again (they may have appeared since), keeping the choice, and
  // brings the preview and the status line up to date.
  void RefreshAccounts();
  std::optional<TAccountDir> SelectedAccount() const;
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
  // Asks while Claude runs; false when the user cancels.
  bool ClaudeHasEnded();
};
