#include "ui/jobs.h"

#include "ui/export_rows.h"

std::string RunExportJob(const TExportJob& job, const TProgressProc& progress) {
  ExportSessions(job.Chosen, job.Options, job.Loc, job.ZipName, progress);
  return ExportResultText(job.Chosen.size(), job.ZipName);
}

TImportResult RunImportJob(const TImportJob& job, const TProgressProc& progress) {
  const TPathMapper mapper(job.Rules, job.Package->Manifest().SourceWindows(), true);
  return ImportSessions(*job.Package, job.Ids, mapper, job.Account, job.Options, job.Loc,
                        progress);
}
