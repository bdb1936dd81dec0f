#pragma once
// Making the controls of a page: each kind from a small struct of named arguments, placed in
// the page's layout tree, its clicks handed to the handler that comes with it.
#include <windows.h>

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "ui/layout_tree_win.h"

// Clicks of buttons and check boxes, changes of edits and drop-down choices, by control id.
using TCommandTable = std::map<int, std::function<void()>>;

struct TButtonArgs {
  std::string Caption{};  // "&" marks the access key
  TDock Side = TDock::Left;
  int Size = 0;  // design value: the width, or the height of a button docked at the top
  int Id = 0;
  std::function<void()> OnClick{};
  bool IsDefault = false;  // the tab's action button, which Enter presses
};

struct TCheckBoxArgs {
  std::string Caption{};  // "&" marks the access key
  int Width = 0;          // design value
  bool Ticked = false;
  int Id = 0;
  std::function<void()> OnClick{};  // none: the tick is only read when needed
};

struct TLabelArgs {
  std::string Text{};
  TDockItem Dock{};
  int Id = 0;
  DWORD Style = 0;
  // The label's "&" marks the access key of the control after it; other labels show an "&" as
  // it stands (file names).
  bool HasAccessKey = false;
};

class TControlBuilder {
public:
  // AWindow: the main window, which the controls report to and which owns the tooltips.
  TControlBuilder(HWND AWindow, TCommandTable& ACommands);

  HWND Window() const { return FWindow; }
  // A page or panel: a borderless window whose controls report to the main window.
  HWND CreatePage(HWND parent, int id = 0) const;
  // A shown control of a standard class, placed by the next layout. Raises TError.
  HWND CreateControl(HWND parent, const wchar_t* windowClass, const std::string& text,
                     DWORD style, int id, DWORD exStyle = 0) const;
  // A bar that only groups controls, 34 high, docked at side.
  TLayoutNode& AddBar(TLayoutNode& parent, TDock side) const;
  HWND AddButton(HWND parent, TLayoutNode& bar, TButtonArgs args);
  HWND AddCheckBox(HWND parent, TLayoutNode& bar, TCheckBoxArgs args);
  HWND AddLabel(HWND parent, TLayoutNode& node, const TLabelArgs& args) const;
  // The line above a list, docked at the top of node. Made just before the list, it names it:
  // its "&" focuses the list, and Windows takes the name of a control without a caption of its
  // own from the label just before it.
  HWND AddListLabel(HWND parent, TLayoutNode& node, std::string_view caption, int id) const;
  // The handler of a control made by CreateControl (an edit, a drop-down list).
  void OnCommand(int id, std::function<void()> handler);

  // Every push button made, for the window that marks the one Enter presses.
  const std::vector<HWND>& PushButtons() const { return FPushButtons; }

private:
  HWND FWindow;
  TCommandTable& FCommands;
  std::vector<HWND> FPushButtons;
};
