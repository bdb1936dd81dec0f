#pragma once
// What the import tab's list holds, without the list control: the preview rows of the open
// package and the ticks, kept by session id so that they survive every new preview (a rule
// edited, another account, the overwrite switch).
#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include "storage/import/import_preview.h"

class TImportList {
public:
  // A newly opened package: its rows, with FirstTicks ticked.
  void Open(std::vector<TImportPreview> rows, bool overwrite);
  // A new preview of the same package; ticks stay as they are.
  void Refresh(std::vector<TImportPreview> rows);

  std::size_t RowCount() const { return FRows.size(); }
  const TImportPreview& Row(std::size_t row) const { return FRows[row]; }
  bool IsTicked(std::size_t row) const;
  void SetTicked(std::size_t row, bool ticked);
  // "Alle" and "Keine": every session of the package is listed, so they act on all.
  void TickAll();
  void TickNone();

  // The ids to import, in manifest order.
  std::vector<std::string> TickedIds() const;

private:
  std::vector<TImportPreview> FRows;
  std::set<std::string> FTicked;
};
