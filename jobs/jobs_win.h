#pragma once
// The long jobs as the window's worker and the command line run them: export, import, the
// package check and relink. A job holds every input as a value captured before it starts, so
// the worker thread touches nothing that the window may change meanwhile; only the objects
// named below stay owned by the caller. Windows only, as the storage runs they start are.
#include <string>
#include <vector>

#include "base/progress.h"
#include "storage/export/export.h"
#include "storage/import/import.h"
#include "storage/local/catalogue.h"
#include "storage/local/locations.h"
#include "storage/package/package_reader.h"
#include "storage/relink/relink.h"

struct TExportJob {
  // Owned by the caller's session list, which must not be rescanned until the job has ended.
  std::vector<const TLocalSession*> Chosen;
  TExportOptions Options;
  TLocations Loc;
  std::string ZipName;  // a full path
};

// Writes the package; returns the result text ("%d Sitzungen exportiert: %s"). Raises TError.
std::string RunExportJob(const TExportJob& job, const TJobProgress& progress);

struct TImportJob {
  // Owned by the caller and kept open until the job has ended.
  TImportPackage* Package = nullptr;
  std::vector<std::string> Ids;
  // The job builds and owns its mapper from these.
  std::vector<TPathRule> Rules;
  TAccountDir Account;
  TImportOptions Options;
  TLocations Loc;
};

// Imports with a mapper of its own (the package's source style onto Windows), holding the run
// lock of job.Loc throughout (refused at once while another run holds it). Raises TError,
// before anything is written when a rule's target is no full folder (RequireFullTargets), and
// once the run has begun writing, with ImportFailureText.
TImportResult RunImportJob(const TImportJob& job, const TJobProgress& progress);

struct TVerifyJob {
  // Owned by the caller and kept open until the job has ended.
  TImportPackage* Package = nullptr;
};

// Reads every entry of the package to its end and checks it (TImportPackage::Verify). Raises
// TError, and TJobStopped on a stop request.
TImportPackage::TVerifyResult RunVerifyJob(const TVerifyJob& job, const TJobProgress& progress);

struct TRelinkJob {
  // Its sessions are owned by the caller's session list, which must not be rescanned until the
  // job has ended.
  TRelinkPlan Plan;
  TLocations Loc;
};

// Moves the planned sessions (Relink), holding the run lock of job.Loc throughout. Raises
// TError, and TJobStopped on a stop request while the temporary package is written.
TRelinkResult RunRelinkJob(const TRelinkJob& job, const TJobProgress& progress);
