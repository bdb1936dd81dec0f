// How the session lists sort and find rows: the order a header click asks for, texts in a
// reader's order, the row typed letters name, and where the selection goes when rows change.
#include "view/list_order.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(ListOrder, HeaderClicks) {
  struct Row {
    const char* name;
    TListOrder current;
    int column;
    bool descendingFirst;
    TListOrder next;
  };
  const Row rows[] = {
      {"unsorted: the column's first direction", {}, 0, false, {0, false}},
      {"dates and sizes start with the largest", {}, 2, true, {2, true}},
      {"the same column again: the other way", {0, false}, 0, false, {0, true}},
      {"and back", {0, true}, 0, false, {0, false}},
      {"another column starts anew", {0, true}, 3, true, {3, true}},
      {"another column, ascending first", {2, true}, 1, false, {1, false}},
  };
  for (const auto& row : rows)
    EXPECT_EQ(ClickedOrder(row.current, row.column, row.descendingFirst), row.next) << row.name;
}

TEST(ListOrder, TextsInAReadersOrder) {
  struct Row {
    const char* a;
    const char* b;
    int sign;
  };
  const Row rows[] = {
      {"apfel", "Birne", -1},  // case ignored
      {"Ärger", "Birne", -1},  // an umlaut files under its base letter, not after z
      {"Zeitplan", "Ärger", 1},
      {"Muller", "Müller", -1},  // equal letters: the plain one first
      {"Müller", "Mullerin", -1},
      {"Strasse", "Straße", -1},  // ß as ss
      {"Straße", "Strassen", -1},
      // Equal up to case and marks: ordinal order decides.
      {"école", "Ecole", 1},
      {"Bericht", "bericht", -1},
      {"gleich", "gleich", 0},
      {"", "a", -1},
  };
  for (const auto& row : rows) {
    const int order = CompareForSort(row.a, row.b);
    EXPECT_EQ((order > 0) - (order < 0), row.sign) << row.a << " : " << row.b;
    const int back = CompareForSort(row.b, row.a);
    EXPECT_EQ((back > 0) - (back < 0), -row.sign) << row.b << " : " << row.a;
  }
}

TEST(ListOrder, TypedLettersFindTheRow) {
  const std::vector<std::string> titles = {"Webshop", "Übertragungspaket", "Bericht März",
                                           "Bericht April", "Notizen"};
  const auto title = [&](std::size_t row) { return titles[row]; };
  struct Row {
    const char* name;
    const char* prefix;
    std::size_t start;
    std::optional<std::size_t> found;
  };
  const Row rows[] = {
      {"first letters, any case", "ber", 0, 2},
      {"from the start the list asks from", "ber", 3, 3},
      {"round past the end", "web", 4, 0},
      {"an umlaut in the other case", "über", 0, 1},
      {"a whole word with a blank", "Bericht A", 0, 3},
      {"nothing begins so", "xyz", 0, std::nullopt},
      {"inside a title is no match", "shop", 0, std::nullopt},
      {"nothing typed", "", 0, std::nullopt},
  };
  for (const auto& row : rows)
    EXPECT_EQ(FindRowByPrefix(titles.size(), title, row.prefix, row.start), row.found) << row.name;
  EXPECT_EQ(FindRowByPrefix(0, title, "a", 0), std::nullopt);
}

TEST(ListOrder, SelectionFollowsTheIds) {
  // Regression: a filter kept the selection on the row numbers, so another session was selected.
  const std::vector<std::string> after = {"maerz", "april"};
  const auto id = [&](std::size_t row) { return after[row]; };
  EXPECT_EQ(RowsWithIds(after.size(), id, {"web"}), std::vector<std::size_t>{});
  EXPECT_EQ(RowsWithIds(after.size(), id, {"web", "maerz"}), std::vector<std::size_t>{0});
  EXPECT_EQ(RowsWithIds(after.size(), id, {"april", "maerz"}), (std::vector<std::size_t>{0, 1}));
  EXPECT_EQ(RowsWithIds(after.size(), id, {}), std::vector<std::size_t>{});
}

}  // namespace
