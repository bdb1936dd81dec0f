#include "ui/export_rows.h"

#include "base/text.h"

std::string SearchTerm(std::string_view searchText) {
  return text::AsciiLower(text::Trim(searchText));
}

// The term must already have gone through SearchTerm, because only the title and folder are
// lowered here: the term "Foo" would match nothing, while "foo" finds "FooBar".
bool IsListed(const TLocalSession& session, std::string_view searchTerm, bool showArchived) {
  if (session.IsArchived && !showArchived) return false;
  if (searchTerm.empty()) return true;
  return text::AsciiLower(session.Title).find(searchTerm) != std::string::npos ||
         text::AsciiLower(session.Cwd).find(searchTerm) != std::string::npos;
}

std::vector<const TLocalSession*> ListedSessions(const TSessionList& sessions,
                                                 std::string_view searchText, bool showArchived) {
  // Made once for the whole list; a box holding only blanks gives an empty term, which lets every
  // title and folder through.
  const std::string term = SearchTerm(searchText);
  std::vector<const TLocalSession*> listed;
  for (const auto& session : sessions)
    if (IsListed(*session, term, showArchived)) listed.push_back(session.get());
  return listed;
}

std::string StateText(const TLocalSession& session) {
  // Missing transcripts take precedence, so an archived session without any reads "ohne Verlauf".
  if (session.Transcripts.empty()) return "ohne Verlauf";
  return session.IsArchived ? "archiviert" : "";
}

std::string NoSessionsText(const TLocations& loc) {
  return "Keine Sitzungen in " + loc.SessionsRoot() + " gefunden.";
}
