/*
 * Holds a package's preview rows in manifest order and shows them through FShown, a list of
 * indices into FRows. Open and Refresh replace the rows and must end in Sort, which rebuilds
 * FShown to the same length; Row relies on that. Open sets the ticks anew, Refresh leaves them
 * alone. After an import, Refresh has to come before UntickPresent, which reads AlreadyPresent
 * from the current rows.
 */
#include "view/import_list.h"

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "storage/import/import_preview.h"
#include "view/import_rows.h"
#include "view/list_order.h"

namespace {

// The text a column sorts by; the status sorts "neu" before the present ones, whichever way
// those are shown.
std::string ColumnText(const TImportPreview& row, int column) {
  switch (column) {
    case 0:
      return row.Session->Title;
    case 1:
      return row.NewCwd;
    default:
      return row.AlreadyPresent ? "1" : "0";
  }
}

}  // namespace

void TImportList::Open(std::vector<TImportPreview> rows, TFirstTickOptions options) {
  FRows = std::move(rows);
  // Read from FRows, since rows has been moved from.
  const std::vector<std::string> first = FirstTicks(FRows, options.Overwrite);
  FTicked = std::set<std::string>(first.begin(), first.end());
  Sort();
}

void TImportList::Refresh(std::vector<TImportPreview> rows) {
  FRows = std::move(rows);
  Sort();
}

void TImportList::SetOrder(TListOrder order) {
  FOrder = order;
  Sort();
}

void TImportList::SortByColumn(int column) { SetOrder(ClickedOrder(FOrder, column, false)); }

void TImportList::Sort() {
  FShown.resize(FRows.size());
  // Back to manifest order before each sort, so ties do not inherit the order of the previous
  // column.
  std::iota(FShown.begin(), FShown.end(), std::size_t{0});
  if (FOrder.Column < 0) return;
  // The keys are made once per row: every keystroke in the rule grid sorts the new preview.
  std::vector<TSortText> keys;
  keys.reserve(FRows.size());
  for (const TImportPreview& row : FRows) keys.push_back(SortText(ColumnText(row, FOrder.Column)));
  std::stable_sort(FShown.begin(), FShown.end(), [&](std::size_t a, std::size_t b) {
    // a and b are indices into FRows, and keys was filled in that same order.
    const int order = CompareForSort(keys[a], keys[b]);
    return FOrder.Descending ? order > 0 : order < 0;
  });
}

bool TImportList::IsTicked(std::size_t row) const {
  return FTicked.contains(Row(row).Session->SessionId);
}

void TImportList::SetTicked(std::size_t row, bool ticked) {
  if (ticked) {
    FTicked.insert(Row(row).Session->SessionId);
  } else {
    FTicked.erase(Row(row).Session->SessionId);
  }
}

void TImportList::TickAll() {
  for (const auto& row : FRows) FTicked.insert(row.Session->SessionId);
}

void TImportList::TickNone() { FTicked.clear(); }

void TImportList::UntickPresent(const std::vector<std::string>& ids) {
  const std::set<std::string> done(ids.begin(), ids.end());
  // Both conditions matter: present rows outside ids keep their tick, and so do sessions in ids
  // that are still not present.
  for (const auto& row : FRows)
    if (row.AlreadyPresent && done.contains(row.Session->SessionId))
      FTicked.erase(row.Session->SessionId);
}

std::vector<std::string> TImportList::TickedIds() const {
  std::vector<std::string> ids;
  // Goes through FRows rather than FShown, so sorting the list does not change the order of the
  // ids.
  for (const auto& row : FRows)
    if (FTicked.contains(row.Session->SessionId)) ids.push_back(row.Session->SessionId);
  return ids;
}
