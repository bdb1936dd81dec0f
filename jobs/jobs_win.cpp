/*
 * Unpacks each job into one storage call that runs on the calling thread and reports through the
 * caller's progress object; failures leave as exceptions.
 */
#include "jobs/jobs_win.h"

#include "base/error.h"
#include "base/progress.h"
#include "paths/rule_target.h"
#include "storage/export/export.h"
#include "storage/import/import.h"
#include "storage/local/run_lock.h"
#include "storage/relink/relink.h"
#include "view/export_rows.h"
#include "view/import_rows.h"

std::string RunExportJob(const TExportJob& job, const TJobProgress& progress) {
  ExportSessions(job.Chosen, job.Options, job.Loc, job.ZipName, progress);
  return ExportResultText(job.Chosen.size(), job.ZipName);
}

TImportResult RunImportJob(const TImportJob& job, const TJobProgress& progress) {
  // Runs before the lock is taken, so a bad target is reported even while another run holds it.
  RequireFullTargets(job.Rules);
  const TRunLock lock(job.Loc);
  const TPathMapper mapper(job.Rules, {.SourceWindows = job.Package->Manifest().SourceWindows()});
  try {
    return ImportSessions(*job.Package, job.Ids, mapper, job.Account, job.Options, job.Loc,
                          progress);
  } catch (const TImportFailed& e) {
    // Works what e.Done records into the message text; exceptions of other types pass through
    // unchanged.
    throw TError(ImportFailureText(e.what(), e.Done));
  }
}

TImportPackage::TVerifyResult RunVerifyJob(const TVerifyJob& job, const TJobProgress& progress) {
  return job.Package->Verify(progress);
}

TRelinkResult RunRelinkJob(const TRelinkJob& job, const TJobProgress& progress) {
  // Takes no lock here, unlike RunImportJob; that is left to Relink.
  return Relink(job.Plan, job.Loc, progress);
}
