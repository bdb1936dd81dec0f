#pragma once
// What the import tab's list holds, without the list control: the preview rows of the open
// package and the ticks, kept by session id so that they survive every new preview (a rule
// edited, another account, the overwrite switch).
#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include "storage/import/import_preview.h"
#include "view/list_order.h"

// How a newly opened package is ticked.
struct TFirstTickOptions {
  bool Overwrite = false;  // sessions already present are ticked too
};

class TImportList {
public:
  // A newly opened package: its rows, with FirstTicks ticked.
  void Open(std::vector<TImportPreview> rows, TFirstTickOptions options);
  // A new preview of the same package; ticks and order stay as they are.
  void Refresh(std::vector<TImportPreview> rows);
  // Sorts the rows by a column of kImportColumns ("Status": new ones first); rows that compare
  // equal keep the manifest's order, which is the order at first (no column).
  void SetOrder(TListOrder order);
  TListOrder Order() const { return FOrder; }
  // A click on the column's header: sorted by it from A, or the other way (ClickedOrder).
  void SortByColumn(int column);

  std::size_t RowCount() const { return FRows.size(); }
  const TImportPreview& Row(std::size_t row) const { return FRows[FShown[row]]; }
  bool IsTicked(std::size_t row) const;
  void SetTicked(std::size_t row, bool ticked);
  // "Alle" and "Keine": every session of the package is listed, so they act on all.
  void TickAll();
  void TickNone();

  // After an import of ids, with the preview refreshed: those present now lose their tick, since
  // they were imported or skipped; those a failed or stopped run did not reach keep it, ready
  // for the next run.
  void UntickPresent(const std::vector<std::string>& ids);

  // The ids to import, in manifest order.
  std::vector<std::string> TickedIds() const;

private:
  void Sort();

  std::vector<TImportPreview> FRows;  // in manifest order
  std::vector<std::size_t> FShown;    // the index in FRows of each row as listed
  std::set<std::string> FTicked;
  TListOrder FOrder;
};
