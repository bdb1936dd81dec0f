#pragma once
// Docked layout, computed without any window: every control is docked to one side of its
// container or fills what the docked ones leave, with margins, inside the container's inner
// spacing. Sizes are design values at 96 DPI; the layout scales them to the window's DPI, so a
// change of monitor needs nothing but a new layout.
#include <vector>

struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;

  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  bool operator==(const TRect&) const = default;
};

struct TSpacing {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
};

enum class TDock { Top, Bottom, Left, Right, Client };

struct TDockItem {
  TDock Side = TDock::Client;
  // Height for Top and Bottom, width for Left and Right, margins not included; Client ignores
  // it. A design value.
  int Size = 0;
  TSpacing Margins;  // design values unless Unscaled
  bool Visible = true;
  // The few sizes the window takes as pixels whatever the DPI.
  bool UnscaledMargins = false;
};

// A dock item from its side, design size and margins; the few others are set afterwards.
TDockItem Docked(TDock side, int size = 0, TSpacing margins = {});
// The same item with its margins taken as pixels whatever the DPI (the lists keep 3 pixels to
// their neighbours).
TDockItem PixelMargins(TDockItem item);

// value × dpi ÷ 96 in 64 bits, rounded to the nearest integer, halves away from zero.
int Scale(int value, int dpi);

// The rectangle of each item inside area, in the order given, which is the visual order: from
// top to bottom, and within a bar from left to right. Items are placed by kind: Top items from
// the top edge down, then Bottom items (the last one given at the bottom edge), Left items
// from the left edge rightwards, Right items (the last one given at the right edge); Client
// items fill what is left. Hidden items get an empty rectangle and take no room. Space
// never goes negative: an item that does not fit is squeezed to nothing.
std::vector<TRect> DockLayout(const TRect& area, const TSpacing& padding,
                              const std::vector<TDockItem>& items, int dpi);
