#pragma once
// Local Claude data: where Claude's folders are, the file-system helpers that every other part
// uses, the catalogue of local accounts, sessions and transcripts, and whether the desktop
// application runs.
#include "storage/catalogue.h"
#include "storage/export.h"
#include "storage/file_stream.h"
#include "storage/fs.h"
#include "storage/import.h"
#include "storage/import_check.h"
#include "storage/import_preview.h"
#include "storage/locations.h"
#include "storage/manifest.h"
#include "storage/package_reader.h"
#include "storage/progress.h"
#include "storage/project_folder.h"
#include "storage/running.h"
