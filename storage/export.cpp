// The export's rules that need no file system: texts, the time stamp and the project path.
#include <algorithm>
#include <cstdio>

#include "base/text.h"
#include "paths/project_key.h"
#include "storage/export.h"

std::string SessionProgressText(std::size_t position, std::size_t count, std::string_view title) {
  return text::Format("%d/%d: %s", {std::to_string(position), std::to_string(count), title});
}

std::string UnexportableNameText(std::string_view file, std::string_view name) {
  // A name that is no valid UTF-8 (a lone surrogate in a Windows name) is shown as it reads.
  return text::RepairUtf8(text::Format(
      "%s kann nicht exportiert werden: Der Name „%s“ enthält „..“ oder ein anderes Zeichen, "
      "das der Import ablehnt. Bitte umbenennen (zum Beispiel „..“ durch „.“ ersetzen) und "
      "erneut exportieren. Es wurde nichts geschrieben.",
      {file, name}));
}

std::string CreatedAtText(const TDateTime& t) {
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", t.Year, t.Month,
                t.Day, t.Hour, t.Minute, t.Second, t.Millisecond);
  return buffer;
}

std::string TranscriptProjectPath(std::string_view recordedCwd, std::string_view sessionCwd,
                                  std::string_view projectKey) {
  const std::string_view path = recordedCwd.empty() ? sessionCwd : recordedCwd;
  // The project folder's name comes from the folder the project lives in. When the recorded
  // folder does not lead to that name but the session's does, the session's folder is the one
  // the import must map; otherwise the recorded one is the better witness.
  if (ProjectKeyFor(path) != projectKey && ProjectKeyFor(sessionCwd) == projectKey)
    return std::string(sessionCwd);
  return std::string(path);
}

std::vector<std::string> MemoryKeysInOrder(const std::map<std::string, std::string>& projects) {
  std::vector<std::string> keys;
  keys.reserve(projects.size());
  for (const auto& [key, path] : projects) keys.push_back(key);
  std::stable_sort(keys.begin(), keys.end(), [](const std::string& a, const std::string& b) {
    return text::CompareUtf16(a, b) < 0;
  });
  return keys;
}
