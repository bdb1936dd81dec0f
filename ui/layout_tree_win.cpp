/*
 * Applies computed rectangles to real windows by walking the node tree. LayoutChildren passes the
 * children's dock items to DockLayout, moves the windows and descends; ShowNode switches windows
 * at once and sets the flag the next layout reads.
 */
#include "ui/layout_tree_win.h"

namespace {

void ShowWindows(const TLayoutNode& node, bool visible) {
  if (node.Window) ::ShowWindow(node.Window, visible ? SW_SHOW : SW_HIDE);
  // A panel's children come and go with it.
  if (node.Window && node.OwnsChildren) return;
  // Showing skips children hidden by their own flag, so they stay hidden when their bar returns.
  for (const auto& child : node.Children)
    if (!visible || child->Dock.Visible) ShowWindows(*child, visible);
}

}  // namespace

TLayoutNode& TLayoutNode::Add(const TDockItem& dock, HWND window) {
  auto child = std::make_unique<TLayoutNode>();
  child->Dock = dock;
  child->Window = window;
  Children.push_back(std::move(child));
  // The node is held by pointer, so this reference survives later growth of Children.
  return *Children.back();
}

void ShowNode(TLayoutNode& node, bool visible) {
  node.Dock.Visible = visible;
  ShowWindows(node, visible);
}

void MoveTo(HWND window, const TRect& r, int extraHeight) {
  ::SetWindowPos(window, nullptr, r.Left, r.Top, r.Width(), r.Height() + extraHeight,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void LayoutChildren(const TLayoutNode& node, const TRect& area, int dpi) {
  std::vector<TDockItem> items;
  for (const auto& child : node.Children) items.push_back(child->Dock);
  const std::vector<TRect> rects = DockLayout(area, node.Padding, items, dpi);
  for (std::size_t i = 0; i < rects.size(); ++i) {
    const TLayoutNode& child = *node.Children[i];
    if (child.Window) MoveTo(child.Window, rects[i], Scale(child.DropDownHeight, dpi));
    if (child.Children.empty()) continue;
    const TRect& r = rects[i];
    // A panel's child windows count from its own corner; siblings keep the container's
    // coordinates.
    LayoutChildren(child, child.OwnsChildren ? TRect{0, 0, r.Width(), r.Height()} : r, dpi);
  }
}
