/*
 * Computes where docked rectangles go inside an area, from sizes given at 96 dpi. Docked and
 * PixelMargins build the items, and DockLayout hands the visible ones to Place, one side after the
 * other. Place cuts each item's room off the shared free rectangle, so what an item gets depends
 * on those placed before it.
 */
#include "view/layout.h"

#include <algorithm>
#include <cstdint>

int Scale(int value, int dpi) {
  // 64 bits keep value * dpi from overflowing. Adding 48 rounds halves away from zero, with
  // negatives mirrored: 5 at 144 dpi is 720 / 96 = 7.5 and gives 8, -5 gives -8.
  const std::int64_t product = std::int64_t{value} * dpi;
  const std::int64_t rounded = product >= 0 ? (product + 48) / 96 : -((-product + 48) / 96);
  return static_cast<int>(rounded);
}

TDockItem Docked(TDock side, int size, TSpacing margins) {
  TDockItem item;
  item.Side = side;
  item.Size = size;
  item.Margins = margins;
  return item;
}

TDockItem PixelMargins(TDockItem item) {
  // Only the margins stay in pixels; Place still scales Size.
  item.UnscaledMargins = true;
  return item;
}

namespace {

TSpacing Scaled(const TSpacing& s, int dpi) {
  return {Scale(s.Left, dpi), Scale(s.Top, dpi), Scale(s.Right, dpi), Scale(s.Bottom, dpi)};
}

// Shrinks free by the item's room on its side and returns the item's rectangle.
TRect Place(TRect& free, const TDockItem& item, int dpi) {
  const TSpacing m = item.UnscaledMargins ? item.Margins : Scaled(item.Margins, dpi);
  const int size = Scale(item.Size, dpi);
  TRect r;
  switch (item.Side) {
    case TDock::Top: {
      // Room takes in the margins and is capped at what is left. Size 30 with margins of 4 at 96
      // dpi, in a free height of 400 from 0, needs 38: the rectangle spans 4 to 34 and free then
      // starts at 38.
      const int room = std::min(size + m.Top + m.Bottom, free.Height());
      r = {free.Left + m.Left, free.Top + m.Top, free.Right - m.Right, free.Top + room - m.Bottom};
      free.Top += room;
      break;
    }
    case TDock::Bottom: {
      const int room = std::min(size + m.Top + m.Bottom, free.Height());
      r = {free.Left + m.Left, free.Bottom - room + m.Top, free.Right - m.Right,
           free.Bottom - m.Bottom};
      free.Bottom -= room;
      break;
    }
    case TDock::Left: {
      const int room = std::min(size + m.Left + m.Right, free.Width());
      r = {free.Left + m.Left, free.Top + m.Top, free.Left + room - m.Right,
           free.Bottom - m.Bottom};
      free.Left += room;
      break;
    }
    case TDock::Right: {
      const int room = std::min(size + m.Left + m.Right, free.Width());
      r = {free.Right - room + m.Left, free.Top + m.Top, free.Right - m.Right,
           free.Bottom - m.Bottom};
      free.Right -= room;
      break;
    }
    case TDock::Client:
      // Client takes nothing off free, so several client items share the same space.
      r = {free.Left + m.Left, free.Top + m.Top, free.Right - m.Right, free.Bottom - m.Bottom};
      break;
  }
  // Margins wider than the room would turn the rectangle inside out; it collapses to zero size
  // instead.
  r.Right = std::max(r.Right, r.Left);
  r.Bottom = std::max(r.Bottom, r.Top);
  return r;
}

}  // namespace

std::vector<TRect> DockLayout(const TRect& area, const TSpacing& padding,
                              const std::vector<TDockItem>& items, int dpi) {
  const TSpacing p = Scaled(padding, dpi);
  TRect free{area.Left + p.Left, area.Top + p.Top, area.Right - p.Right, area.Bottom - p.Bottom};
  free.Right = std::max(free.Right, free.Left);
  free.Bottom = std::max(free.Bottom, free.Top);
  std::vector<TRect> rects(items.size());
  // The sides go in this order whatever the order of items: Top and Bottom span the full width,
  // Left and Right get the height between them, and Client the rest.
  for (const TDock side : {TDock::Top, TDock::Bottom, TDock::Left, TDock::Right, TDock::Client}) {
    // Bottom and Right items are given in visual order, so they are packed from the far end.
    const bool fromTheEnd = side == TDock::Bottom || side == TDock::Right;
    for (std::size_t k = 0; k < items.size(); ++k) {
      // Two Bottom items of 20 in a height of 100: the last gets 80 to 100, then the first 60 to
      // 80.
      const std::size_t i = fromTheEnd ? items.size() - 1 - k : k;
      if (items[i].Side != side) continue;
      if (!items[i].Visible) {
        // A hidden item uses up no room, margins included, but keeps its slot so that rects
        // matches items by index.
        rects[i] = {free.Left, free.Top, free.Left, free.Top};
        continue;
      }
      rects[i] = Place(free, items[i], dpi);
    }
  }
  return rects;
}
