// The docked layout as tables: sides, margins, inner spacing, hidden items, squeezing, DPI.
#include "view/layout.h"

#include <gtest/gtest.h>

namespace {

// The size is kept, so only Visible can be what makes the item take no room.
TDockItem Hidden(TDock side, int size) {
  TDockItem item = Docked(side, size);
  item.Visible = false;
  return item;
}
// Size 0 suits a client item, which takes its extent from the room left; here the margins alone
// are at stake.
TDockItem Pixels(TDock side, TSpacing margins) {
  TDockItem item = Docked(side, 0, margins);
  item.UnscaledMargins = true;
  return item;
}

TEST(Layout, ScaleRoundsHalvesAwayFromZero) {
  struct Row {
    int value, dpi, expected;
  };
  // The result is value * dpi / 96: 6 at 120 is 7.5, so 8. The negative row tells rounding away
  // from zero (-3) from rounding halves up (-2).
  const Row rows[] = {
      {34, 96, 34},  {34, 144, 51}, {1000, 144, 1500}, {3, 120, 4},  // 3.75
      {2, 120, 3},                                                   // 2.5, away from zero
      {-2, 120, -3}, {6, 120, 8},   {1000, 120, 1250}, {760, 192, 1520}, {0, 144, 0},
  };
  for (const auto& row : rows)
    EXPECT_EQ(Scale(row.value, row.dpi), row.expected) << row.value << " at " << row.dpi;
}

TEST(Layout, DockedSidesAndClient) {
  const TRect area{0, 0, 1000, 600};
  struct Row {
    const char* name;
    TSpacing padding;
    std::vector<TDockItem> items;
    int dpi;
    // One rectangle per item (left, top, right, bottom) in the order of items, not of placing; a
    // hidden item keeps its slot as an empty rectangle.
    std::vector<TRect> expected;
  };
  // At the right and bottom the item listed last touches the edge. In the bar, 1000 less padding 6
  // and margin 3 puts the last button at 891 to 991; two margins of 3 between the buttons end the
  // other at 885. The client gets what remains, even when listed before a docked item.
  const Row rows[] = {
      {"top bar, bottom bar, list between",
       {},
       {Docked(TDock::Top, 34), Docked(TDock::Client, 0, {3, 3, 3, 3}), Docked(TDock::Bottom, 34)},
       96,
       {{0, 0, 1000, 34}, {3, 37, 997, 563}, {0, 566, 1000, 600}}},
      {"bottom items in visual order: the status line above the action bar at the edge",
       {},
       {Docked(TDock::Bottom, 15, {9, 0, 9, 6}), Docked(TDock::Bottom, 34)},
       96,
       {{9, 545, 991, 560}, {0, 566, 1000, 600}}},
      {"a bar left to right: edit, a label filling the rest, two buttons at the right edge",
       {6, 4, 6, 4},
       {Docked(TDock::Left, 240), Docked(TDock::Client), Docked(TDock::Right, 70, {3, 0, 3, 0}),
        Docked(TDock::Right, 100, {3, 0, 3, 0})},
       96,
       {{6, 4, 246, 596}, {246, 4, 812, 596}, {815, 4, 885, 596}, {891, 4, 991, 596}}},
      {"hidden items take no room",
       {},
       {Docked(TDock::Top, 150), Hidden(TDock::Top, 34), Docked(TDock::Client)},
       96,
       {{0, 0, 1000, 150}, {0, 150, 0, 150}, {0, 150, 1000, 600}}},
      {"at 144 DPI sizes, margins and spacing grow by half",
       {6, 4, 6, 4},
       {Docked(TDock::Top, 34, {3, 0, 3, 0}), Docked(TDock::Client)},
       144,
       {{9 + 5, 6, 1000 - 9 - 5, 6 + 51}, {9, 57, 991, 594}}},
      {"unscaled margins stay pixels",
       {},
       {Pixels(TDock::Client, {3, 3, 3, 3})},
       192,
       {{3, 3, 997, 597}}},
      {"an item too large is cut to the room left, the rest squeezed to nothing",
       {},
       {Docked(TDock::Top, 500), Docked(TDock::Top, 500), Docked(TDock::Client)},
       96,
       {{0, 0, 1000, 500}, {0, 500, 1000, 600}, {0, 600, 1000, 600}}},
  };
  for (const auto& row : rows)
    EXPECT_EQ(DockLayout(area, row.padding, row.items, row.dpi), row.expected) << row.name;
}

}  // namespace
