/*
 * Decides which scanned sessions the export list shows, picks out the ticked ones and words the
 * texts around them. ListedSessions and TickedSessions both walk the scan in its order and return
 * bare pointers, which hold only as long as the caller's session list keeps the objects. Nothing
 * is stored here between calls.
 */
#include "view/export_rows.h"

#include "base/case_fold.h"
#include "base/text.h"
#include "storage/local/catalogue.h"
#include "storage/local/locations.h"

std::string SearchTerm(std::string_view searchText) {
  return text::FoldCase(text::Trim(searchText));
}

// searchTerm must come from SearchTerm: only the session's side is folded here, so a term with
// capitals could miss its match.
bool IsListed(const TLocalSession& session, std::string_view searchTerm, bool showArchived) {
  if (session.IsArchived && !showArchived) return false;
  if (searchTerm.empty()) return true;
  return text::FoldCase(session.Title).find(searchTerm) != std::string::npos ||
         text::FoldCase(session.Cwd).find(searchTerm) != std::string::npos;
}

std::vector<const TLocalSession*> ListedSessions(const TSessionList& sessions,
                                                 std::string_view searchText, bool showArchived) {
  // Folded once for the whole scan rather than per session.
  const std::string term = SearchTerm(searchText);
  std::vector<const TLocalSession*> listed;
  for (const auto& session : sessions)
    if (IsListed(*session, term, showArchived)) listed.push_back(session.get());
  return listed;
}

std::string StateText(const TLocalSession& session) {
  // Missing transcripts win over the archived state, so an archived session without any reads
  // "ohne Verlauf".
  if (session.Transcripts.empty()) return "ohne Verlauf";
  return session.IsArchived ? "archiviert" : "";
}

std::string NoSessionsText(const TLocations& loc) {
  return "Keine Sitzungen in " + loc.SessionsRootsText() + " gefunden.";
}

std::string NoMatchText(std::string_view searchText, std::size_t listedCount) {
  // Trimmed but not folded, so the message repeats the user's own letter case.
  const std::string_view term = text::Trim(searchText);
  if (listedCount > 0 || term.empty()) return "";
  return text::Format("Keine Sitzung passt zu „%s“.", {term});
}

bool ExportColumnSortsDescendingFirst(int column) {
  return column == kExportLastActiveColumn || column == kExportSizeColumn;
}

std::vector<const TLocalSession*> TickedSessions(const TSessionList& sessions,
                                                 const std::set<std::string>& tickedIds) {
  std::vector<const TLocalSession*> ticked;
  // Walking the sessions, not the ids, gives scan order and passes over ids whose session is gone.
  for (const auto& session : sessions)
    if (tickedIds.contains(session->SessionId)) ticked.push_back(session.get());
  return ticked;
}

TSelectionTotals TickedTotals(const TSessionList& sessions,
                              const std::set<std::string>& tickedIds) {
  // Hidden stays 0 here, as the filter is unknown; TExportList::Totals fills it in.
  TSelectionTotals totals;
  for (const TLocalSession* session : TickedSessions(sessions, tickedIds)) {
    ++totals.Count;
    totals.Bytes += session->Size;
  }
  return totals;
}

std::string SummaryText(std::size_t count, std::string_view sizeText, std::size_t hidden) {
  if (count == 0) return "Nichts ausgewählt";
  std::string summary = text::Sessions(count) + ", " + std::string(sizeText);
  if (hidden > 0) summary += text::Format(", davon %d ausgeblendet", {std::to_string(hidden)});
  return summary;
}

std::string ExportResultText(std::size_t count, std::string_view zipName) {
  return text::Format("%s exportiert: %s", {text::Sessions(count), zipName});
}
