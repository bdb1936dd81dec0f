#pragma once
// The main window's inner parts, shared by its files: the layout tree of each tab, the fields,
// and the routines the tabs call. Only ui/ includes this.
#include <windows.h>
#include <shellapi.h>

#include <functional>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "storage/uAblage.h"
#include "system/handle_win.h"
#include "ui/export_list.h"
#include "ui/layout.h"
#include "ui/uHaupt.h"

// One control, or a bar that only groups controls, with its place in its container.
struct TLayoutNode {
  HWND Window = nullptr;  // none for a bar
  TDockItem Dock;
  TSpacing Padding;  // between a bar's edge and its children
  std::vector<std::unique_ptr<TLayoutNode>> Children;

  TLayoutNode& Add(const TDockItem& dock, HWND window = nullptr);
};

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
  std::wstring FCellText;  // the text handed to the list for the cell it asked for

  // Import tab (the package is kept; the tab's panel comes with the import).
  std::unique_ptr<TImportPackage> FPackage;
  HWND FImpInfo = nullptr;
  HWND FDropHint = nullptr;
  HWND FImportButton = nullptr;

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
  TLayoutNode& AddBar(TLayoutNode& parent, TDock side);
  HWND AddButton(HWND page, TLayoutNode& bar, const std::string& caption, TDock side, int width,
                 int id, std::function<void()> onClick, bool isDefault = false);
  HWND AddCheckBox(HWND page, TLayoutNode& bar, const std::string& caption, int width,
                   bool ticked, int id, std::function<void()> onClick = {});
  HWND AddLabel(HWND page, TLayoutNode& parent, const TDockItem& dock, const std::string& text,
                int id, DWORD style = 0);
  void AddColumn(HWND list, const std::string& caption, int width);

  // export_tab_win.cpp
  void BuildExportTab();
  void ReloadSessions();
  void FillExportList();
  void UpdateExportSummary();
  void FilterChanged();
  void TickAllExport();
  void TickNoneExport();
  void DoExport();
  void ToggleExportRows(const std::vector<int>& rows);
  bool OnExportListNotify(NMHDR& header, LRESULT& result);

  // import_tab_win.cpp
  void BuildImportTab();
  void OpenPackageDialog();
  void OpenPackage(const std::string& fileName);
};

// Text of a control, and setting it.
std::string WindowText(HWND window);
void SetWindowTextUtf8(HWND window, const std::string& text);
