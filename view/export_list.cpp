/*
 * Keeps the sessions of the last scan and derives from them the rows to show. Reload, SetFilter
 * and SetOrder each store their input and then call List, which filters and sorts afresh. FListed
 * holds bare pointers to sessions held by FSessions, so it must be rebuilt whenever those are
 * replaced. Ticks live apart in FTicked by session id, and no change of scan, filter or order
 * touches them.
 */
#include "view/export_list.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "storage/local/catalogue.h"
#include "view/export_rows.h"
#include "view/list_order.h"

namespace {

// The text a column sorts by; times and sizes sort as numbers.
std::string ColumnText(const TLocalSession& session, int column) {
  switch (column) {
    case kExportTitleColumn:
      return session.Title;
    case kExportProjectColumn:
      return session.ProjectName();
    default:
      return StateText(session);
  }
}

std::int64_t ColumnNumber(const TLocalSession& session, int column) {
  return column == kExportLastActiveColumn ? session.LastActivity : session.Size;
}

}  // namespace

void TExportList::Reload(TSessionList sessions) {
  // The old pointers go first, since the assignment below may destroy the sessions they point to.
  FListed.clear();
  FSessions = std::move(sessions);
  List();
}

void TExportList::SetFilter(std::string searchText, bool showArchived) {
  FSearchText = std::move(searchText);
  FShowArchived = showArchived;
  List();
}

void TExportList::SetOrder(TListOrder order) {
  FOrder = order;
  List();
}

void TExportList::SortByColumn(int column) {
  SetOrder(ClickedOrder(FOrder, column, ExportColumnSortsDescendingFirst(column)));
}

void TExportList::List() {
  // Starting from the scan's order each time keeps ties independent of the previous sort.
  FListed = ListedSessions(FSessions, FSearchText, FShowArchived);
  if (FOrder.Column < 0) return;
  const bool descending = FOrder.Descending;
  if (FOrder.Column == kExportLastActiveColumn || FOrder.Column == kExportSizeColumn) {
    const int column = FOrder.Column;
    std::stable_sort(FListed.begin(), FListed.end(),
                     [&](const TLocalSession* a, const TLocalSession* b) {
                       // Both directions compare strictly, so equal values keep the scan's order
                       // even when descending; reversing an ascending result would turn them
                       // round.
                       return descending ? ColumnNumber(*a, column) > ColumnNumber(*b, column)
                                         : ColumnNumber(*a, column) < ColumnNumber(*b, column);
                     });
    return;
  }
  // The keys are made once per row: a keystroke in the search box sorts every listed session.
  std::vector<std::pair<TSortText, const TLocalSession*>> keyed;
  keyed.reserve(FListed.size());
  for (const TLocalSession* session : FListed)
    keyed.emplace_back(SortText(ColumnText(*session, FOrder.Column)), session);
  std::stable_sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
    const int order = CompareForSort(a.first, b.first);
    return descending ? order > 0 : order < 0;
  });
  for (std::size_t i = 0; i < keyed.size(); ++i) FListed[i] = keyed[i].second;
}

bool TExportList::IsTicked(std::size_t row) const {
  // row indexes FListed unchecked and must be below RowCount().
  return FTicked.contains(FListed[row]->SessionId);
}

void TExportList::SetTicked(std::size_t row, bool ticked) {
  if (ticked) {
    FTicked.insert(FListed[row]->SessionId);
  } else {
    FTicked.erase(FListed[row]->SessionId);
  }
}

void TExportList::TickAllListed() {
  for (const TLocalSession* session : FListed) FTicked.insert(session->SessionId);
}

void TExportList::TickNone() { FTicked.clear(); }

std::vector<const TLocalSession*> TExportList::Chosen() const {
  return TickedSessions(FSessions, FTicked);
}

TSelectionTotals TExportList::Totals() const {
  TSelectionTotals totals = TickedTotals(FSessions, FTicked);
  std::size_t listedTicked = 0;
  for (const TLocalSession* session : FListed)
    if (FTicked.contains(session->SessionId)) ++listedTicked;
  // Listed rows are a subset of FSessions, so this cannot go below zero: 3 ticked with 2 of them
  // listed gives 1 hidden.
  totals.Hidden = totals.Count - listedTicked;
  return totals;
}
