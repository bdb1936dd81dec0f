// The import's rules about text: the metadata it writes, which entries count as JSON, the
// backup folder's name and which names from a package are trusted as local names.
#include <cstdio>

#include "base/error.h"
#include "base/json.h"
#include "base/text.h"
#include "paths/json_rewrite.h"
#include "storage/import.h"

std::string RewriteSessionJson(std::string_view data, const TPathMapper& mapper) {
  json::Value metadata;
  try {
    // The catalogue lists a session whose metadata holds a bad byte, so the export packs it;
    // the import takes it the same way.
    metadata = json::Parse(text::RepairUtf8(data));
  } catch (const json::ParseError&) {
    throw TError("Sitzungseintrag ist kein gültiges JSON.");
  }
  if (!metadata.IsObject()) throw TError("Sitzungseintrag ist kein gültiges JSON.");
  // These tie the session to windows and tabs of the source computer's running application.
  for (const std::string_view key : {"bridgeSessionIds", "chromeTabGroupId",
                                     "terminalClaudeTabOrdinal"})
    metadata.RemoveFirst(key);
  return RewriteJsonPaths(json::WriteCompact(metadata), mapper);
}

bool IsJsonFile(std::string_view fileName) {
  return text::EndsWithIgnoreAsciiCase(fileName, ".json") ||
         text::EndsWithIgnoreAsciiCase(fileName, ".jsonl");
}

std::string BackupFolderName(const TDateTime& t) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "mappenzug-%04d%02d%02d-%02d%02d%02d", t.Year, t.Month,
                t.Day, t.Hour, t.Minute, t.Second);
  return buffer;
}

std::string DeletionMarkerName(std::string_view sessionId) {
  constexpr std::string_view kLocalPrefix = "local_";
  if (sessionId.starts_with(kLocalPrefix)) sessionId.remove_prefix(kLocalPrefix.size());
  return "deleted_" + std::string(sessionId);
}

bool IsPlainName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (const char c : name) {
    if (static_cast<unsigned char>(c) < 0x20 || c == '/' || c == '\\' || c == ':') return false;
  }
  return true;
}

bool IsPlainRelativeName(std::string_view name) {
  for (;;) {
    const std::size_t slash = name.find('/');
    if (!IsPlainName(name.substr(0, slash))) return false;
    if (slash == std::string_view::npos) return true;
    name.remove_prefix(slash + 1);
  }
}
