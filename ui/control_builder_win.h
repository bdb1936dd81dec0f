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

// Every control says where it docks in its bar or node the same way: Side, Size (a design
// value: the width, or the height of a control docked at the top or bottom) and Margins, whose
// default is the kind's usual spacing to its neighbours. Captions are the texts' constants as
// they stand ("&" marks the access key), their sizes beside them.

struct TButtonArgs {
  std::string_view Caption{};
  TDock Side = TDock::Left;
  int Size = 0;
  TSpacing Margins{3, 0, 3, 0};
  int Id = 0;
  std::function<void()> OnClick{};
  bool IsDefault = false;  // the tab's action button, which Enter presses
};

struct TCheckBoxArgs {
  std::string_view Caption{};
  TDock Side = TDock::Left;
  int Size = 0;
  TSpacing Margins{3, 0, 6, 0};
  bool Ticked = false;
  int Id = 0;
  std::function<void()> OnClick{};  // none: the tick is only read when needed
};

struct TLabelArgs {
  std::string_view Text{};
  TDock Side = TDock::Left;
  int Size = 0;
  TSpacing Margins{};
  int Id = 0;
  DWORD Style = 0;
  // The label's "&" marks the access key of the control after it; other labels show an "&" as
  // it stands (file names).
  bool HasAccessKey = false;
};

// A one-line edit.
struct TEditArgs {
  TDock Side = TDock::Left;
  int Size = 0;
  TSpacing Margins{3, 0, 3, 0};
  int Id = 0;
  std::string_view Cue{};            // the grey hint while it is empty, also with the focus
  std::function<void()> OnChange{};  // every change of its text
};

struct TDropDownArgs {
  TDock Side = TDock::Left;
  int Size = 0;
  TSpacing Margins{3, 0, 3, 0};
  int Id = 0;
  bool Editable = false;             // a text of one's own besides the list's entries
  int ListHeight = 200;              // design value: the opened list, below the box
  std::string_view Cue{};            // the grey hint while it is empty
  std::function<void()> OnChange{};  // a choice made, or (editable) the text changed
};

// A report list filling what its node leaves, 3 pixels from its neighbours, with the line above
// it that names it (AddListLabel).
struct TListViewArgs {
  std::string_view Label{};
  int LabelId = 0;
  int Id = 0;
};

// A group box with a caption; its node holds the controls inside it.
struct TGroupBoxArgs {
  std::string_view Caption{};
  TDock Side = TDock::Top;
  int Size = 0;
  TSpacing Margins{};
  int Id = 0;
};

class TControlBuilder {
public:
  // AWindow: the main window, which the controls report to and which owns the tooltips.
  TControlBuilder(HWND AWindow, TCommandTable& ACommands);

  HWND Window() const { return FWindow; }
  // A page or panel: a borderless window whose controls report to the main window.
  HWND CreatePage(HWND parent, int id = 0) const;
  // A shown control of a standard class, placed by the next layout. Raises TError.
  HWND CreateControl(HWND parent, const wchar_t* windowClass, std::string_view text, DWORD style,
                     int id, DWORD exStyle = 0) const;
  // A bar that only groups controls, 34 high, docked at side.
  TLayoutNode& AddBar(TLayoutNode& parent, TDock side) const;
  HWND AddButton(HWND parent, TLayoutNode& bar, TButtonArgs args);
  HWND AddCheckBox(HWND parent, TLayoutNode& bar, TCheckBoxArgs args);
  HWND AddLabel(HWND parent, TLayoutNode& node, const TLabelArgs& args) const;
  HWND AddEdit(HWND parent, TLayoutNode& node, TEditArgs args);
  HWND AddDropDown(HWND parent, TLayoutNode& node, TDropDownArgs args);
  HWND AddListView(HWND parent, TLayoutNode& node, const TListViewArgs& args) const;
  // The box's node, whose Window is the group box; the controls inside it are its siblings.
  TLayoutNode& AddGroupBox(HWND parent, TLayoutNode& node, const TGroupBoxArgs& args) const;
  // The line above a list, docked at the top of node. Made just before the list, it names it:
  // its "&" focuses the list, and Windows takes the name of a control without a caption of its
  // own from the label just before it.
  HWND AddListLabel(HWND parent, TLayoutNode& node, std::string_view caption, int id) const;

  // Every push button made, for the window that marks the one Enter presses.
  const std::vector<HWND>& PushButtons() const { return FPushButtons; }

private:
  HWND FWindow;
  TCommandTable& FCommands;
  std::vector<HWND> FPushButtons;
};
