// The column texts use the user's regional settings and time zone.
#include "storage/files/fs.h"
#include "storage/local/catalogue.h"
#include "ui/export_rows.h"
#include "ui/format.h"

std::array<std::string, 5> ExportColumnTexts(const TLocalSession& session) {
  return {session.Title, session.ProjectName(), FormatTimestamp(session.LastActivity),
          FormatSize(session.Size), StateText(session)};
}
