/*
 * Builds one preview row per manifest session, in manifest order, from the mapped working folder
 * and checks of the disk.
 */
#include "storage/fs.h"
#include "storage/import_preview.h"

// ImportSessions skips by this same test when Overwrite is off.
bool SessionPresent(const TAccountDir& account, const TManifestSession& session) {
  return IsFile(CombinePath(account.Dir, session.SessionId + ".json"));
}

std::vector<TImportPreview> BuildImportPreview(const TImportPackage& package,
                                               const TPathMapper& mapper,
                                               const TAccountDir& account, bool hasAccount) {
  std::vector<TImportPreview> rows;
  rows.reserve(package.Manifest().Sessions.size());
  for (const auto& session : package.Manifest().Sessions) {
    TImportPreview row;
    // Borrowed from the manifest, so the package must outlive the rows.
    row.Session = session.get();
    row.NewCwd = mapper.Map(session->Cwd);
    // IsFolder follows a link to a folder, which counts as a folder here.
    row.CwdExists = !row.NewCwd.empty() && IsFolder(row.NewCwd);
    // Without an account, account.Dir is not read and no session counts as present.
    row.AlreadyPresent = hasAccount && SessionPresent(account, *session);
    rows.push_back(std::move(row));
  }
  return rows;
}
