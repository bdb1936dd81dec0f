// The import's rules about text: which entries count as JSON, the backup folder's name and the
// deletion marker's.
#include <cstdio>

#include "base/text.h"
#include "storage/import/import.h"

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
