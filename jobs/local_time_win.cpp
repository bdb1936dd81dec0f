/*
 * Turns times into local display text; both functions convert through LocalTimeOf and
 * FormatLocalTime, differing in the fallback: a fixed kNoTime or the stored text.
 */
#include "jobs/local_time_win.h"

#include "storage/export/export.h"
#include "system/clock.h"
#include "system/regional.h"
#include "view/format.h"

std::string FormatTimestamp(std::int64_t milliseconds) {
  const std::optional<TDateTime> local = LocalTimeOf(milliseconds);
  if (!local) return std::string(kNoTime);
  return FormatLocalTime(*local, TimeSeparator());
}

std::string CreatedAtShown(std::string_view stored) {
  const std::optional<std::int64_t> milliseconds = CreatedAtMilliseconds(stored);
  // A text that parses to 1970-01-01 00:00 UTC or earlier also comes back as stored, not as
  // kNoTime.
  if (!milliseconds || *milliseconds <= 0) return std::string(stored);
  const std::optional<TDateTime> local = LocalTimeOf(*milliseconds);
  return local ? FormatLocalTime(*local, TimeSeparator()) : std::string(stored);
}
