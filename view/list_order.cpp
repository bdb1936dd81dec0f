/*
 * Sorts and searches list rows by folded text. SortText makes three keys from one text, and
 * CompareForSort tries them from coarse to exact, each key deciding only where the ones before it
 * tie. The overload for plain strings builds both texts' keys anew on each call. FindRowByPrefix
 * and RowsWithIds get the rows through callbacks, and nothing here keeps state between calls.
 */
#include "view/list_order.h"

#include <string>
#include <utility>

#include "base/case_fold.h"
#include "base/text.h"

TListOrder ClickedOrder(TListOrder current, int column, bool descendingFirst) {
  // A second click ignores descendingFirst: a column with descendingFirst set goes descending,
  // ascending, descending.
  if (current.Column == column) return {column, !current.Descending};
  return {column, descendingFirst};
}

namespace {

// The base letter of a folded Latin-1 or Latin Extended-A letter with a mark, as German
// dictionaries (DIN 5007) file it; other units stay.
std::u16string_view BaseLetters(const char16_t& unit) {
  // Static because the returned view points at Base and outlives the call. The letter o needs two
  // ranges, since ÷ lies between ö and ø and must stay as it is.
  static constexpr struct {
    char16_t From, To;
    char16_t Base;
  } kBases[] = {
      {u'à', u'å', u'a'}, {u'ç', u'ç', u'c'}, {u'è', u'ë', u'e'}, {u'ì', u'ï', u'i'},
      {u'ñ', u'ñ', u'n'}, {u'ò', u'ö', u'o'}, {u'ø', u'ø', u'o'}, {u'ù', u'ü', u'u'},
      {u'ý', u'ý', u'y'}, {u'ÿ', u'ÿ', u'y'},
  };
  // Not in the table, whose entries give one unit each.
  if (unit == u'ß') return u"ss";
  for (const auto& base : kBases)
    if (unit >= base.From && unit <= base.To) return {&base.Base, 1};
  // This view points at the caller's own unit and is valid only as long as that is; SortText
  // appends it at once.
  return {&unit, 1};
}

}  // namespace

TSortText SortText(std::string_view text) {
  std::string folded = text::FoldCase(text);
  std::u16string letters;
  for (const char16_t unit : text::ToUtf16(folded)) letters += BaseLetters(unit);
  return {.Letters = std::move(letters), .Folded = std::move(folded), .Text = std::string(text)};
}

int CompareForSort(const TSortText& a, const TSortText& b) {
  const int byLetters = a.Letters.compare(b.Letters);
  if (byLetters != 0) return byLetters < 0 ? -1 : 1;
  // "Arger" and "Ärger" both have the letters "arger"; here the folded a (U+0061) comes before ä
  // (U+00E4).
  const int byCase = text::CompareUtf16(a.Folded, b.Folded);
  if (byCase != 0) return byCase;
  return text::CompareUtf16(a.Text, b.Text);
}

int CompareForSort(std::string_view a, std::string_view b) {
  return CompareForSort(SortText(a), SortText(b));
}

std::optional<std::size_t> FindRowByPrefix(std::size_t rowCount,
                                           const std::function<std::string(std::size_t)>& rowText,
                                           std::string_view prefix, std::size_t start) {
  // A row count of 0 would make the remainder below divide by zero, and an empty prefix would
  // match the first row tried.
  if (rowCount == 0 || prefix.empty()) return std::nullopt;
  const std::string folded = text::FoldCase(prefix);
  for (std::size_t i = 0; i < rowCount; ++i) {
    // With 5 rows and start 3 the order is 3, 4, 0, 1, 2. A start equal to rowCount wraps to row
    // 0.
    const std::size_t row = (start + i) % rowCount;
    if (text::FoldCase(rowText(row)).starts_with(folded)) return row;
  }
  return std::nullopt;
}

std::vector<std::size_t> RowsWithIds(std::size_t rowCount,
                                     const std::function<std::string(std::size_t)>& rowId,
                                     const std::set<std::string>& ids) {
  std::vector<std::size_t> rows;
  if (ids.empty()) return rows;
  for (std::size_t row = 0; row < rowCount; ++row)
    if (ids.contains(rowId(row))) rows.push_back(row);
  return rows;
}
