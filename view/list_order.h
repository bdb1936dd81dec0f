#pragma once
// How the session lists sort and find rows, without a window: the order a click on a column's
// header asks for, texts compared as a reader orders them, and the row that typed letters name.
#include <cstddef>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// The column a list is sorted by (-1: none, the rows in their own order) and the direction.
struct TListOrder {
  int Column = -1;
  bool Descending = false;
  bool operator==(const TListOrder&) const = default;
};

// The order after a click on column's header: sorted by it in its first direction (dates and
// sizes newest and largest first, as Explorer does, texts from A), or the other way when the
// list is sorted by it already.
TListOrder ClickedOrder(TListOrder current, int column, bool descendingFirst);

// Two texts as a sorted list orders them (<0, 0, >0): letter case ignored, and German
// umlauts and other accented Latin letters by their base letter ("ß" as "ss"), so "Ärger"
// stands among the A; texts that differ only there or in case follow in ordinal order.
int CompareForSort(std::string_view a, std::string_view b);
// The same with the keys made once per text, for sorting many rows.
struct TSortText {
  std::u16string Letters;  // folded, marks left out
  std::string Folded;
  std::string Text;
};
TSortText SortText(std::string_view text);
int CompareForSort(const TSortText& a, const TSortText& b);

// The first of rowCount rows from start on, going round past the end, whose text (rowText)
// begins with prefix, letter case ignored: the row that typing its first letters jumps to.
std::optional<std::size_t> FindRowByPrefix(std::size_t rowCount,
                                           const std::function<std::string(std::size_t)>& rowText,
                                           std::string_view prefix, std::size_t start);

// The rows of rowCount whose id (rowId) is among ids, in order: where the selection goes when
// the rows change, so that it stays on the same sessions and leaves those no longer listed.
std::vector<std::size_t> RowsWithIds(std::size_t rowCount,
                                     const std::function<std::string(std::size_t)>& rowId,
                                     const std::set<std::string>& ids);
