/*
 * Creates the windows of a page and, with most of them, a node in the layout tree and a handler in
 * the caller's command table. Controls are created with zero size, so they take up no room until
 * the tree is laid out. What they report climbs from page to page to the main window. Handlers are
 * stored by control id, so ids must differ across everything sharing one table: a later handler
 * replaces an earlier one.
 */
#include "ui/control_builder_win.h"

#include <commctrl.h>

#include "base/error.h"
#include "system/wide_win.h"
#include "ui/controls_win.h"
#include "view/window_texts.h"

namespace {

constexpr wchar_t kPageClass[] = L"MappenzugTabPage";

// A page's controls report to the window above it, and so on up to the main window, which
// handles them all.
LRESULT CALLBACK PageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_CTLCOLORSTATIC:
      // The answer has to go back to the control: for WM_CTLCOLORSTATIC it is the brush for its
      // background.
      return ::SendMessageW(::GetParent(page), message, wParam, lParam);
    default:
      return ::DefWindowProcW(page, message, wParam, lParam);
  }
}

}  // namespace

// The command table is kept by reference and must outlive the builder. The page class is
// registered here because CreatePage needs it.
TControlBuilder::TControlBuilder(HWND AWindow, TCommandTable& ACommands)
    : FWindow(AWindow), FCommands(ACommands) {
  RegisterWindowClass(kPageClass, PageProc);
}

HWND TControlBuilder::CreatePage(HWND parent, int id) const {
  // WS_EX_CONTROLPARENT lets Tab go into the page to the controls inside it. Without WS_VISIBLE
  // the page stays hidden until it is shown.
  HWND page = ::CreateWindowExW(WS_EX_CONTROLPARENT, kPageClass, L"", WS_CHILD | WS_CLIPSIBLINGS, 0,
                                0, 0, 0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                ::GetModuleHandleW(nullptr), nullptr);
  if (!page) throw TError(std::string(kWindowNotCreatedText));
  return page;
}

HWND TControlBuilder::CreateControl(HWND parent, const wchar_t* windowClass, std::string_view text,
                                    DWORD style, int id, DWORD exStyle) const {
  HWND control = ::CreateWindowExW(
      exStyle, windowClass, ToWide(text).c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, parent,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ::GetModuleHandleW(nullptr), nullptr);
  if (!control) throw TError(std::string(kWindowNotCreatedText));
  return control;
}

TLayoutNode& TControlBuilder::AddBar(TLayoutNode& parent, TDock side) const {
  TLayoutNode& bar = parent.Add(Docked(side, 34));
  // Of the bar's 34 units, 34 - 4 - 4 = 26 are left for the height of its controls.
  bar.Padding = {6, 4, 6, 4};
  return bar;
}

HWND TControlBuilder::AddButton(HWND parent, TLayoutNode& bar, TButtonArgs args) {
  // BS_NOTIFY: the window learns when the button gains or loses the focus, by the mouse too.
  HWND button = CreateControl(
      parent, WC_BUTTONW, args.Caption,
      WS_TABSTOP | BS_NOTIFY | (args.IsDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON), args.Id);
  bar.Add(Docked(args.Side, args.Size, args.Margins), button);
  // Stored even when empty, unlike the handlers of the other kinds, so a button needs an OnClick:
  // calling an empty std::function throws.
  FCommands[args.Id] = std::move(args.OnClick);
  FPushButtons.push_back(button);
  return button;
}

HWND TControlBuilder::AddCheckBox(HWND parent, TLayoutNode& bar, TCheckBoxArgs args) {
  // BS_AUTOCHECKBOX flips the tick before the click is reported, so OnClick reads the new state.
  // Setting the first tick below reports no click.
  HWND box = CreateControl(parent, WC_BUTTONW, args.Caption, WS_TABSTOP | BS_AUTOCHECKBOX, args.Id);
  ::SendMessageW(box, BM_SETCHECK, args.Ticked ? BST_CHECKED : BST_UNCHECKED, 0);
  bar.Add(Docked(args.Side, args.Size, args.Margins), box);
  if (args.OnClick) FCommands[args.Id] = std::move(args.OnClick);
  return box;
}

HWND TControlBuilder::AddLabel(HWND parent, TLayoutNode& node, const TLabelArgs& args) const {
  // Without SS_NOPREFIX a file name such as "R&D.zip" would show as "RD.zip" with the D
  // underlined.
  HWND label = CreateControl(parent, WC_STATICW, args.Text,
                             (args.HasAccessKey ? 0 : SS_NOPREFIX) | args.Style, args.Id);
  node.Add(Docked(args.Side, args.Size, args.Margins), label);
  return label;
}

HWND TControlBuilder::AddEdit(HWND parent, TLayoutNode& node, TEditArgs args) {
  HWND edit =
      CreateControl(parent, WC_EDITW, "", WS_TABSTOP | ES_AUTOHSCROLL, args.Id, WS_EX_CLIENTEDGE);
  if (!args.Cue.empty())
    ::SendMessageW(edit, EM_SETCUEBANNER, TRUE, reinterpret_cast<LPARAM>(ToWide(args.Cue).c_str()));
  node.Add(Docked(args.Side, args.Size, args.Margins), edit);
  if (args.OnChange) FCommands[args.Id] = std::move(args.OnChange);
  return edit;
}

HWND TControlBuilder::AddDropDown(HWND parent, TLayoutNode& node, TDropDownArgs args) {
  const DWORD kind = args.Editable ? CBS_DROPDOWN | CBS_AUTOHSCROLL : CBS_DROPDOWNLIST;
  HWND box = CreateControl(parent, WC_COMBOBOXW, "", WS_TABSTOP | WS_VSCROLL | kind, args.Id);
  if (!args.Cue.empty())
    ::SendMessageW(box, CB_SETCUEBANNER, 0, reinterpret_cast<LPARAM>(ToWide(args.Cue).c_str()));
  // A combo box's window height includes its opened list, so the node carries the list's height
  // besides the box's own size.
  node.Add(Docked(args.Side, args.Size, args.Margins), box).DropDownHeight = args.ListHeight;
  if (args.OnChange) FCommands[args.Id] = std::move(args.OnChange);
  return box;
}

HWND TControlBuilder::AddListView(HWND parent, TLayoutNode& node, const TListViewArgs& args) const {
  AddListLabel(parent, node, args.Label, args.LabelId);
  // The list does not draw its window text; it serves as a name, without the access mark and the
  // colon. With LVS_OWNERDATA the list stores no rows and asks its parent for their texts.
  // LVS_SHOWSELALWAYS keeps the selection visible while the focus is elsewhere.
  HWND list = CreateControl(parent, WC_LISTVIEWW, AccessibleName(args.Label),
                            WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS, args.Id,
                            WS_EX_CLIENTEDGE);
  node.Add(PixelMargins(Docked(TDock::Client, 0, {3, 3, 3, 3})), list);
  return list;
}

TLayoutNode& TControlBuilder::AddGroupBox(HWND parent, TLayoutNode& node,
                                          const TGroupBoxArgs& args) const {
  HWND group = CreateControl(parent, WC_BUTTONW, args.Caption, BS_GROUPBOX, args.Id);
  TLayoutNode& box = node.Add(Docked(args.Side, args.Size, args.Margins), group);
  // Below the caption, which the box draws in its top edge.
  box.Padding = {6, 18, 6, 8};
  return box;
}

// SS_CENTERIMAGE centres the line in its height; SS_LEFTNOWORDWRAP cuts off a caption that is too
// long instead of wrapping it.
HWND TControlBuilder::AddListLabel(HWND parent, TLayoutNode& node, std::string_view caption,
                                   int id) const {
  // The text begins where the search box and the fields above begin.
  return AddLabel(parent, node,
                  {.Text = caption,
                   .Side = TDock::Top,
                   .Size = 16,
                   .Margins = {9, 2, 9, 0},
                   .Id = id,
                   .Style = SS_LEFTNOWORDWRAP | SS_CENTERIMAGE,
                   .HasAccessKey = true});
}
