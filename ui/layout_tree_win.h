#pragma once
// The controls of a page as a tree of docked items: each node is a control, or a bar that only
// groups controls, placed by DockLayout inside its container.
#include <windows.h>

#include <memory>
#include <vector>

#include "view/layout.h"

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

// Places the node's children inside area (pixels of the node's window) at dpi.
void LayoutChildren(const TLayoutNode& node, const TRect& area, int dpi);

// Moves and sizes window to r, extraHeight more at the bottom.
void MoveTo(HWND window, const TRect& r, int extraHeight = 0);
