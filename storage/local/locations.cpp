/*
 * Builds display texts and folder paths from the stored values alone. AppTrees decides by
 * StoreAppDir whether there are one or two data folders, and SessionsRootsText follows it, whereas
 * SessionsRoot looks at AppDir only. The remaining folders hang below ConfigDir.
 */
#include "storage/local/locations.h"

#include <algorithm>

#include "base/text.h"
#include "storage/files/fs.h"

std::string_view EditionName(TEdition edition) {
  switch (edition) {
    case TEdition::Classic:
      return "klassische App";
    case TEdition::Store:
      return "Store-App";
    case TEdition::Unnamed:
      break;
  }
  return {};
}

std::string TAccountDir::Id() const {
  std::string_view prefix;
  if (Edition == TEdition::Classic) prefix = "classic:";
  if (Edition == TEdition::Store) prefix = "store:";
  return std::string(prefix) + AccountId + "/" + OrgId;
}

std::string TAccountDir::Caption() const {
  std::string count =
      text::Sessions(static_cast<std::uint64_t>(std::max<std::int64_t>(SessionCount, 0)));
  if (Edition != TEdition::Unnamed) count += ", " + std::string(EditionName(Edition));
  // The ellipsis follows both identifiers whether or not anything was cut.
  return text::Format("Konto %s… / Org %s… (%s)",
                      {text::Utf16Prefix(AccountId, 8), text::Utf16Prefix(OrgId, 8), count});
}

std::vector<TAppTree> TLocations::AppTrees() const {
  // An empty StoreAppDir is the sole sign of a single tree. That tree stays unnamed even if AppDir
  // is the Store edition's folder.
  if (StoreAppDir.empty()) return {{AppDir, TEdition::Unnamed}};
  return {{AppDir, TEdition::Classic}, {StoreAppDir, TEdition::Store}};
}

std::string TLocations::SessionsRoot() const { return CombinePath(AppDir, kSessionsFolder); }
std::string TLocations::SessionsRootsText() const {
  std::string text;
  // The joiner depends on text being empty, so one tree gives its root alone and two give "A und
  // B", classic first.
  for (const TAppTree& tree : AppTrees())
    text += (text.empty() ? "" : " und ") + CombinePath(tree.Dir, kSessionsFolder);
  return text;
}
std::string TLocations::ProjectsDir() const { return CombinePath(ConfigDir, "projects"); }
std::string TLocations::FileHistoryDir() const { return CombinePath(ConfigDir, "file-history"); }
std::string TLocations::PlansDir() const { return CombinePath(ConfigDir, "plans"); }
std::string TLocations::TasksDir() const { return CombinePath(ConfigDir, "tasks"); }
std::string TLocations::TodosDir() const { return CombinePath(ConfigDir, "todos"); }
std::string TLocations::PromptHistoryFile() const {
  return CombinePath(ConfigDir, "history.jsonl");
}
std::string TLocations::BackupsDir() const { return CombinePath(ConfigDir, "backups"); }
