// Resolving Claude's folders from the environment of the running process, and the account
// folders found there.
#include "storage/files/fs.h"
#include "storage/local/account_listing.h"
#include "storage/local/locations.h"
#include "system/environment.h"

namespace {

// The Microsoft Store edition keeps the same tree inside its package folder; the first
// package folder (in the file system's order) that holds sessions is the one Claude uses.
std::string FindStoreAppDir() {
  const std::string packages = CombinePath(GetEnv("LOCALAPPDATA"), "Packages");
  if (!IsFolder(packages)) return {};
  std::vector<std::string> folders;
  ListFolder(packages, nullptr, &folders);
  for (const auto& name : folders) {
    if (!MatchesPattern(name, "Claude*")) continue;
    const std::string candidate =
        CombinePath(CombinePath(packages, name), "LocalCache\\Roaming\\Claude");
    if (IsFolder(CombinePath(candidate, kSessionsFolder))) return candidate;
  }
  return {};
}

// Sets AppDir and, when the classic folder and a Store package folder both hold sessions, the
// Store folder beside it. A machine that once ran the classic edition keeps its folder after
// the Store edition took over; the Store edition writes its own data into its package folder
// and does not show records written into the classic one, so both must be offered.
void ResolveAppDirs(TLocations& loc) {
  if (std::string overridden = GetEnv("MAPPENZUG_APPDIR"); !overridden.empty()) {
    loc.AppDir = std::move(overridden);
    return;
  }
  const std::string roaming = CombinePath(GetEnv("APPDATA"), "Claude");
  std::string store = FindStoreAppDir();
  if (!IsFolder(CombinePath(roaming, kSessionsFolder))) {
    loc.AppDir = store.empty() ? roaming : std::move(store);
    return;
  }
  loc.AppDir = roaming;
  if (store.empty()) return;
  loc.StoreAppDir = std::move(store);
  // Windows removes a package's data folder when the package is uninstalled, while the classic
  // edition's folder outlives its uninstaller: a Store folder that holds sessions belongs to an
  // installed Store edition, which is therefore the one that reads its sidebar from it.
  loc.InstalledEdition = TEdition::Store;
}

}  // namespace

TLocations TLocations::Current() {
  TLocations loc;
  loc.Home = GetEnv("MAPPENZUG_HOME");
  if (loc.Home.empty()) loc.Home = GetEnv("USERPROFILE");
  ResolveAppDirs(loc);
  loc.ConfigDir = GetEnv("MAPPENZUG_CONFIGDIR");
  if (loc.ConfigDir.empty()) loc.ConfigDir = GetEnv("CLAUDE_CONFIG_DIR");
  if (loc.ConfigDir.empty()) loc.ConfigDir = CombinePath(loc.Home, ".claude");
  return loc;
}

std::vector<TAccountDir> TLocations::AccountDirs() const {
  std::vector<TAccountDir> dirs;
  for (auto& listing : ListAccounts(*this)) dirs.push_back(std::move(listing.Dir));
  return dirs;
}
