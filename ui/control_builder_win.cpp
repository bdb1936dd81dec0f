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
      return ::SendMessageW(::GetParent(page), message, wParam, lParam);
    default:
      return ::DefWindowProcW(page, message, wParam, lParam);
  }
}

}  // namespace

TControlBuilder::TControlBuilder(HWND AWindow, TCommandTable& ACommands)
    : FWindow(AWindow), FCommands(ACommands) {
  RegisterWindowClass(kPageClass, PageProc);
}

HWND TControlBuilder::CreatePage(HWND parent, int id) const {
  HWND page = ::CreateWindowExW(WS_EX_CONTROLPARENT, kPageClass, L"", WS_CHILD | WS_CLIPSIBLINGS,
                                0, 0, 0, 0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                ::GetModuleHandleW(nullptr), nullptr);
  if (!page) throw TError(std::string(kWindowNotCreatedText));
  return page;
}

HWND TControlBuilder::CreateControl(HWND parent, const wchar_t* windowClass,
                                    const std::string& text, DWORD style, int id,
                                    DWORD exStyle) const {
  HWND control = ::CreateWindowExW(exStyle, windowClass, ToWide(text).c_str(),
                                   WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, parent,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                   ::GetModuleHandleW(nullptr), nullptr);
  if (!control) throw TError(std::string(kWindowNotCreatedText));
  return control;
}

TLayoutNode& TControlBuilder::AddBar(TLayoutNode& parent, TDock side) const {
  TLayoutNode& bar = parent.Add(Docked(side, 34));
  bar.Padding = {6, 4, 6, 4};
  return bar;
}

HWND TControlBuilder::AddButton(HWND parent, TLayoutNode& bar, TButtonArgs args) {
  // BS_NOTIFY: the window learns when the button gains or loses the focus, by the mouse too.
  HWND button = CreateControl(
      parent, WC_BUTTONW, args.Caption,
      WS_TABSTOP | BS_NOTIFY | (args.IsDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON), args.Id);
  bar.Add(Docked(args.Side, args.Size, {3, 0, 3, 0}), button);
  FCommands[args.Id] = std::move(args.OnClick);
  FPushButtons.push_back(button);
  return button;
}

HWND TControlBuilder::AddCheckBox(HWND parent, TLayoutNode& bar, TCheckBoxArgs args) {
  HWND box = CreateControl(parent, WC_BUTTONW, args.Caption, WS_TABSTOP | BS_AUTOCHECKBOX, args.Id);
  ::SendMessageW(box, BM_SETCHECK, args.Ticked ? BST_CHECKED : BST_UNCHECKED, 0);
  bar.Add(Docked(TDock::Left, args.Width, {3, 0, 6, 0}), box);
  if (args.OnClick) FCommands[args.Id] = std::move(args.OnClick);
  return box;
}

HWND TControlBuilder::AddLabel(HWND parent, TLayoutNode& node, const TLabelArgs& args) const {
  HWND label = CreateControl(parent, WC_STATICW, args.Text,
                             (args.HasAccessKey ? 0 : SS_NOPREFIX) | args.Style, args.Id);
  node.Add(args.Dock, label);
  return label;
}

HWND TControlBuilder::AddListLabel(HWND parent, TLayoutNode& node, std::string_view caption,
                                   int id) const {
  // The text begins where the search box and the fields above begin.
  return AddLabel(parent, node, {.Text = std::string(caption),
                                 .Dock = Docked(TDock::Top, 16, {9, 2, 9, 0}),
                                 .Id = id,
                                 .Style = SS_LEFTNOWORDWRAP | SS_CENTERIMAGE,
                                 .HasAccessKey = true});
}

void TControlBuilder::OnCommand(int id, std::function<void()> handler) {
  FCommands[id] = std::move(handler);
}
