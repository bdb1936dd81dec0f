#include "ui/export_list.h"

#include <algorithm>

#include "storage/local/catalogue.h"
#include "ui/export_rows.h"
#include "ui/list_order.h"

namespace {

// Whether a comes before b when the list is sorted by column, ascending.
int CompareColumn(const TLocalSession& a, const TLocalSession& b, int column) {
  const auto compareNumbers = [](std::int64_t x, std::int64_t y) { return x < y ? -1 : x > y ? 1 : 0; };
  switch (column) {
    case kExportTitleColumn:
      return CompareForSort(a.Title, b.Title);
    case kExportProjectColumn:
      return CompareForSort(a.ProjectName(), b.ProjectName());
    case kExportLastActiveColumn:
      return compareNumbers(a.LastActivity, b.LastActivity);
    case kExportSizeColumn:
      return compareNumbers(a.Size, b.Size);
    default:
      return CompareForSort(StateText(a), StateText(b));
  }
}

}  // namespace

void TExportList::Reload(TSessionList sessions) {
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
  FListed = ListedSessions(FSessions, FSearchText, FShowArchived);
  if (FOrder.Column < 0) return;
  std::stable_sort(FListed.begin(), FListed.end(), [this](const TLocalSession* a, const TLocalSession* b) {
    const int order = CompareColumn(*a, *b, FOrder.Column);
    return FOrder.Descending ? order > 0 : order < 0;
  });
}

bool TExportList::IsTicked(std::size_t row) const {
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
  totals.Hidden = totals.Count - listedTicked;
  return totals;
}
