#pragma once
// What the export tab's list holds, without the list control: the scanned sessions, the filter,
// which of them are listed, and the ticks. The ticks are kept by session id and are the only
// record of them, so they survive filtering and rescans; rows read them from here.
#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include "storage/local/catalogue.h"
#include "view/export_rows.h"
#include "view/list_order.h"

class TExportList {
public:
  // Takes a new scan; ticks of sessions that still exist stay, by id.
  void Reload(TSessionList sessions);
  // Lists the sessions that the search text and the archived switch let through.
  void SetFilter(std::string searchText, bool showArchived);
  // Sorts the listed sessions by a column of kExportColumns; sessions that compare equal keep
  // the scan's order. At first by "Zuletzt aktiv", newest first: the scan's own order.
  void SetOrder(TListOrder order);
  TListOrder Order() const { return FOrder; }
  // A click on the column's header: sorted by it, or the other way (ClickedOrder).
  void SortByColumn(int column);

  const TSessionList& Sessions() const { return FSessions; }
  std::size_t RowCount() const { return FListed.size(); }
  const TLocalSession& Row(std::size_t row) const { return *FListed[row]; }

  bool IsTicked(std::size_t row) const;
  void SetTicked(std::size_t row, bool ticked);
  // "Alle": every listed row; hidden sessions keep their ticks.
  void TickAllListed();
  // "Keine": every session, listed or not.
  void TickNone();

  // The ticked sessions in list order, hidden ones included.
  std::vector<const TLocalSession*> Chosen() const;
  // Count and size of the ticked sessions, and how many of them the filter hides.
  TSelectionTotals Totals() const;
  const std::set<std::string>& Ticked() const { return FTicked; }

private:
  void List();

  TSessionList FSessions;
  std::set<std::string> FTicked;
  std::string FSearchText;
  bool FShowArchived = false;
  TListOrder FOrder{kExportLastActiveColumn, true};
  std::vector<const TLocalSession*> FListed;
};
