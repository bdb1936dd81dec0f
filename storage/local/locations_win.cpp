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

std::string ResolveAppDir() {
  if (std::string overridden = GetEnv("MAPPENZUG_APPDIR"); !overridden.empty()) return overridden;
  const std::string roaming = CombinePath(GetEnv("APPDATA"), "Claude");
  if (IsFolder(CombinePath(roaming, kSessionsFolder))) return roaming;
  if (std::string store = FindStoreAppDir(); !store.empty()) return store;
  return roaming;
}

}  // namespace

TLocations TLocations::Current() {
  TLocations loc;
  loc.Home = GetEnv("MAPPENZUG_HOME");
  if (loc.Home.empty()) loc.Home = GetEnv("USERPROFILE");
  loc.AppDir = ResolveAppDir();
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
