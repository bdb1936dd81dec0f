/*
 * Groups the temporary folder's relink files by run and tests each run by deleting its lock file,
 * which Windows refuses while another process holds it open unshared.
 */
#include "storage/import/relink_leftovers.h"

#include <windows.h>

#include <set>
#include <string>
#include <vector>

#include "storage/files/fs.h"
#include "system/environment.h"
#include "system/wide_win.h"

void RemoveLeftoverRelinkPackages() {
  const std::string folder = TemporaryFolder();
  std::vector<std::string> names;
  ListFolder(folder, &names, nullptr);
  std::set<std::string> runs;
  for (const std::string& name : names)
    if (name.starts_with(kRelinkPackagePrefix)) runs.insert(name.substr(0, name.find('.')));
  for (const std::string& run : runs) {
    const std::string base = JoinPath(folder, run);
    // A lock that is already missing also passes, so a package whose removal failed earlier gets
    // another try.
    if (!::DeleteFileW(ToWide(ToLongPath(base + ".lock")).c_str()) &&
        ::GetLastError() != ERROR_FILE_NOT_FOUND)
      continue;  // held open: the run lives
    RemoveFile(base + ".zip");
    RemoveFile(TemporaryName(base + ".zip"));
  }
}
