#include <map>
#include <optional>
#include <set>

#include "storage/files/fs.h"
#include "storage/import/import_preview.h"
#include "storage/local/locations.h"
#include "storage/package/manifest.h"
#include "storage/package/package_reader.h"
#include "system/path_case.h"

namespace {

// From this many sessions on, one listing of the account folder is cheaper than a test per
// session: every test walks the whole path again, under Wine and through Windows' file-system
// filters alike.
constexpr std::size_t kListingFrom = 32;

// The names of the account folder's files, by Windows' letter case.
std::set<std::string> FileKeys(const TAccountDir& account) {
  std::vector<std::string> files;
  ListFolder(account.Dir, &files, nullptr);
  std::set<std::string> keys;
  for (const std::string& name : files) keys.insert(PathCaseKey(name));
  return keys;
}

}  // namespace

bool SessionPresent(const TAccountDir& account, const TManifestSession& session) {
  return IsFile(CombinePath(account.Dir, session.SessionId + ".json"));
}

std::vector<TImportPreview> BuildImportPreview(const TImportPackage& package,
                                               const TPathMapper& mapper,
                                               const std::optional<TAccountDir>& account) {
  const auto& sessions = package.Manifest().Sessions;
  // The same answers as SessionPresent: a metadata file of the session's name, the import's
  // reason to skip it.
  const bool listed = account && sessions.size() >= kListingFrom;
  const std::set<std::string> present = listed ? FileKeys(*account) : std::set<std::string>();
  // Sessions of one project share their folder: each folder is tested once per preview.
  std::map<std::string, bool> folders;
  std::vector<TImportPreview> rows;
  rows.reserve(sessions.size());
  for (const auto& session : sessions) {
    TImportPreview row;
    row.Session = session.get();
    row.NewCwd = mapper.Map(session->Cwd);
    if (!row.NewCwd.empty()) {
      const auto [folder, isNew] = folders.try_emplace(row.NewCwd, false);
      // IsFolder follows a link to a folder, which counts as a folder here.
      if (isNew) folder->second = IsFolder(row.NewCwd);
      row.CwdExists = folder->second;
    }
    if (listed) {
      row.AlreadyPresent = present.contains(PathCaseKey(session->SessionId + ".json"));
    } else {
      row.AlreadyPresent = account && SessionPresent(*account, *session);
    }
    rows.push_back(std::move(row));
  }
  return rows;
}
