/*
 * Turns a millisecond timestamp into local display text, or kNoTime when LocalTimeOf yields no
 * value.
 */
#include "system/clock.h"
#include "system/regional.h"
#include "ui/format.h"

std::string FormatTimestamp(std::int64_t milliseconds) {
  const std::optional<TDateTime> local = LocalTimeOf(milliseconds);
  if (!local) return std::string(kNoTime);
  return FormatLocalTime(*local, TimeSeparator());
}
