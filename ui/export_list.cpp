/*
 * Keeps the scanned sessions, the rows drawn from them and the ticked ids in step. FListed points
 * into the sessions that FSessions owns, so it is rebuilt after every change of sessions or
 * filter, while ticks are ids and need no rebuilding. Row numbers index FListed and must be below
 * RowCount().
 */
#include "storage/local/catalogue.h"
#include "ui/export_list.h"

void TExportList::Reload(TSessionList sessions) {
  // The old rows go first, since the move below frees the sessions they point to.
  FListed.clear();
  FSessions = std::move(sessions);
  FListed = ListedSessions(FSessions, FSearchText, FShowArchived);
}

void TExportList::SetFilter(std::string searchText, bool showArchived) {
  FSearchText = std::move(searchText);
  FShowArchived = showArchived;
  FListed = ListedSessions(FSessions, FSearchText, FShowArchived);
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

TSelectionTotals TExportList::Totals() const { return TickedTotals(FSessions, FTicked); }
