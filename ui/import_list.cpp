/*
 * Keeps the preview rows and, apart from them, a set of ticked session ids. Row numbers serve only
 * to look up an id, so replacing the rows leaves the ticks valid.
 */
#include "ui/import_list.h"

#include "storage/import/import_preview.h"
#include "ui/import_rows.h"

void TImportList::Open(std::vector<TImportPreview> rows, bool overwrite) {
  FRows = std::move(rows);
  const std::vector<std::string> first = FirstTicks(FRows, overwrite);
  FTicked = std::set<std::string>(first.begin(), first.end());
}

void TImportList::Refresh(std::vector<TImportPreview> rows) { FRows = std::move(rows); }

bool TImportList::IsTicked(std::size_t row) const {
  return FTicked.contains(FRows[row].Session->SessionId);
}

// The row must be below RowCount, as the index is unchecked. Ticking twice changes nothing.
void TImportList::SetTicked(std::size_t row, bool ticked) {
  if (ticked) {
    FTicked.insert(FRows[row].Session->SessionId);
  } else {
    FTicked.erase(FRows[row].Session->SessionId);
  }
}

void TImportList::TickAll() {
  for (const auto& row : FRows) FTicked.insert(row.Session->SessionId);
}

void TImportList::TickNone() { FTicked.clear(); }

std::vector<std::string> TImportList::TickedIds() const {
  std::vector<std::string> ids;
  // Walks the rows, not the set, because the set is sorted by id and may hold ids no row has.
  for (const auto& row : FRows)
    if (FTicked.contains(row.Session->SessionId)) ids.push_back(row.Session->SessionId);
  return ids;
}
