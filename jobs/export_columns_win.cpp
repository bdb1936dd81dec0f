/*
 * Builds a row's texts afresh from the session on each call; the caller owns the returned strings
 * outright.
 */
#include "jobs/export_columns_win.h"

#include "jobs/local_time_win.h"
#include "storage/files/fs.h"
#include "storage/local/catalogue.h"
#include "view/export_rows.h"

std::array<std::string, 5> ExportColumnTexts(const TLocalSession& session) {
  return {session.Title, session.ProjectName(), FormatTimestamp(session.LastActivity),
          FormatSize(session.Size), StateText(session)};
}
