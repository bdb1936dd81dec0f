#pragma once
// What the export tab lists: which sessions the filter lets through and the texts of their
// columns. The window and the command line show the same rows from these functions; the
// columns themselves, whose time is this computer's, come from jobs/.
#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "storage/local/catalogue.h"
#include "storage/local/locations.h"

inline constexpr std::array<std::string_view, 5> kExportColumns = {"Titel", "Projekt",
                                                                   "Zuletzt aktiv", "Größe", ""};
inline constexpr int kExportTitleColumn = 0;
inline constexpr int kExportProjectColumn = 1;
inline constexpr int kExportLastActiveColumn = 2;
inline constexpr int kExportSizeColumn = 3;
// Times and sizes sort newest and largest first at the first click, texts from A.
bool ExportColumnSortsDescendingFirst(int column);

// The search box's text as the filter uses it: trimmed, and letter case folded as Windows
// ignores it (text::FoldCase), so "über" finds "Übertragung" and "ẞ" finds "ß".
std::string SearchTerm(std::string_view searchText);

// Whether a session is listed: archived ones only when shown, and with a term only those whose
// title or working folder contains it, letter case ignored.
bool IsListed(const TLocalSession& session, std::string_view searchTerm, bool showArchived);

// The sessions that are listed, in the scan's order.
std::vector<const TLocalSession*> ListedSessions(const TSessionList& sessions,
                                                 std::string_view searchText, bool showArchived);

// "ohne Verlauf" for a session without transcripts, else "archiviert" or empty.
std::string StateText(const TLocalSession& session);

// "Keine Sitzungen in <sessions roots> gefunden." (TLocations::SessionsRootsText)
std::string NoSessionsText(const TLocations& loc);

// What the status line says when sessions were found but the search lists none of them:
// "Keine Sitzung passt zu „<search text>“."; empty when something is listed or there is no
// search text.
std::string NoMatchText(std::string_view searchText, std::size_t listedCount);

// The ticked sessions in list order, those the filter hides included: what an export writes.
std::vector<const TLocalSession*> TickedSessions(const TSessionList& sessions,
                                                 const std::set<std::string>& tickedIds);

struct TSelectionTotals {
  std::size_t Count = 0;
  std::int64_t Bytes = 0;
  std::size_t Hidden = 0;  // of Count, those the filter does not list
};
// Count and size of the ticked sessions; ids of sessions that no longer exist do not count.
TSelectionTotals TickedTotals(const TSessionList& sessions, const std::set<std::string>& tickedIds);
// Nothing chosen, or the count of sessions (the singular for one) and their size, and how
// many of them the filter hides, since those are exported too: "3 Sitzungen, 2 KB, davon 1
// ausgeblendet".
std::string SummaryText(std::size_t count, std::string_view sizeText, std::size_t hidden = 0);

inline constexpr std::string_view kNothingTickedText = "Bitte zuerst Sitzungen anhaken.";

// "%d Sitzungen exportiert: %s", with the singular for one.
std::string ExportResultText(std::size_t count, std::string_view zipName);
