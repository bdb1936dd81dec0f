// The catalogue's orderings and the names it derives from paths.
#include <algorithm>

#include "storage/local/catalogue.h"

// The last dot decides even at the start, so ".jsonl" gives an empty string.
std::string WithoutExtension(std::string_view fileName) {
  const std::size_t dot = fileName.rfind('.');
  return std::string(dot == std::string_view::npos ? fileName : fileName.substr(0, dot));
}

void SortNewestFirst(TSessionList& sessions) {
  // Only the owning pointers move, so the sessions keep their addresses.
  std::stable_sort(sessions.begin(), sessions.end(),
                   [](const auto& a, const auto& b) { return a->LastActivity > b->LastActivity; });
}

std::string TLocalSession::ProjectName() const {
  // "C:\work\app\" gives "app", "C:\" gives "C:", and separators alone give an empty name.
  std::string_view path = Cwd;
  while (!path.empty() && (path.back() == '/' || path.back() == '\\')) path.remove_suffix(1);
  const std::size_t cut = path.find_last_of("/\\");
  return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}
