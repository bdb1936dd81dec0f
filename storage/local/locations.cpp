#include "storage/local/locations.h"

#include <algorithm>

#include "base/text.h"
#include "storage/files/fs.h"

std::string TAccountDir::Id() const { return AccountId + "/" + OrgId; }

std::string TAccountDir::Caption() const {
  // The ellipsis follows both identifiers whether or not anything was cut.
  return text::Format(
      "Konto %s… / Org %s… (%s)",
      {text::Utf16Prefix(AccountId, 8), text::Utf16Prefix(OrgId, 8),
       text::Sessions(static_cast<std::uint64_t>(std::max<std::int64_t>(SessionCount, 0)))});
}

std::string TLocations::SessionsRoot() const { return CombinePath(AppDir, kSessionsFolder); }
std::string TLocations::ProjectsDir() const { return CombinePath(ConfigDir, "projects"); }
std::string TLocations::FileHistoryDir() const { return CombinePath(ConfigDir, "file-history"); }
std::string TLocations::PromptHistoryFile() const {
  return CombinePath(ConfigDir, "history.jsonl");
}
std::string TLocations::BackupsDir() const { return CombinePath(ConfigDir, "backups"); }
