#pragma once
// What the export tab lists: which sessions the filter lets through and the texts of their
// columns. The window and the command line show the same rows from these functions.
#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "storage/local/catalogue.h"
#include "storage/local/locations.h"

inline constexpr std::array<std::string_view, 5> kExportColumns = {
    "Titel", "Projekt", "Zuletzt aktiv", "Größe", ""};

// The search box's text as the filter uses it: trimmed, ASCII capitals made small (no other
// letter changes, so "Ä" and "ä" stay different).
std::string SearchTerm(std::string_view searchText);

// Whether a session is listed: archived ones only when shown, and with a term only those whose
// title or working folder contains it (ASCII case ignored).
bool IsListed(const TLocalSession& session, std::string_view searchTerm, bool showArchived);

// The sessions that are listed, in the scan's order.
std::vector<const TLocalSession*> ListedSessions(const TSessionList& sessions,
                                                 std::string_view searchText, bool showArchived);

// "ohne Verlauf" for a session without transcripts, else "archiviert" or empty.
std::string StateText(const TLocalSession& session);

// "Keine Sitzungen in <sessions root> gefunden."
std::string NoSessionsText(const TLocations& loc);

// The ticked sessions in list order, those the filter hides included: what an export writes.
std::vector<const TLocalSession*> TickedSessions(const TSessionList& sessions,
                                                 const std::set<std::string>& tickedIds);

struct TSelectionTotals {
  std::size_t Count = 0;
  std::int64_t Bytes = 0;
};
// Count and size of the ticked sessions; ids of sessions that no longer exist do not count.
TSelectionTotals TickedTotals(const TSessionList& sessions, const std::set<std::string>& tickedIds);
// Nothing chosen, or the count of sessions (the singular for one) and their size.
std::string SummaryText(std::size_t count, std::string_view sizeText);

inline constexpr std::string_view kNothingTickedText = "Bitte zuerst Sitzungen anhaken.";

// "%d Sitzungen exportiert: %s", with the singular for one.
std::string ExportResultText(std::size_t count, std::string_view zipName);

// The five column texts of one row: title, project, last activity, size, state.
std::array<std::string, 5> ExportColumnTexts(const TLocalSession& session);
