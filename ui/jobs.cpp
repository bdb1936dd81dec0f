/*
 * Runs an export or an import to its end on the calling thread, passing the caller's progress down
 * to the storage call.
 */
#include "ui/jobs.h"

#include "base/error.h"
#include "paths/rule_target.h"
#include "storage/import/import.h"
#include "storage/local/run_lock.h"
#include "storage/package/export.h"
#include "storage/package/progress.h"
#include "storage/relink/relink.h"
#include "ui/export_rows.h"
#include "ui/import_rows.h"

std::string RunExportJob(const TExportJob& job, const TJobProgress& progress) {
  ExportSessions(job.Chosen, job.Options, job.Loc, job.ZipName, progress);
  return ExportResultText(job.Chosen.size(), job.ZipName);
}

// The lock lives until the function returns or throws, so it covers the removal of leftovers as
// well as the import.
TImportResult RunImportJob(const TImportJob& job, const TJobProgress& progress) {
  RequireFullTargets(job.Rules);
  const TRunLock lock(job.Loc);
  RemoveLeftoverRelinkPackages();
  const TPathMapper mapper(job.Rules, {.SourceWindows = job.Package->Manifest().SourceWindows()});
  try {
    return ImportSessions(*job.Package, job.Ids, mapper, job.Account, job.Options, job.Loc,
                          progress);
  } catch (const TImportFailed& e) {
    // Puts e.Done into the message, as the new TError is given only text; other exceptions pass
    // through unchanged.
    throw TError(ImportFailureText(e.what(), e.Done));
  }
}
