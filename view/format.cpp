/*
 * Writes a local date and time with zero-padded fields around the caller's separator: 5 March
 * 2024, 9:07 with ":" gives 05.03.2024 09:07.
 */
#include "view/format.h"

#include <cstdio>

std::string FormatLocalTime(const TDateTime& t, std::string_view timeSeparator) {
  if (t.Year < 0 || t.Year > 9999) return std::string(kNoTime);
  char date[48];
  std::snprintf(date, sizeof date, "%02d.%02d.%04d %02d", t.Day, t.Month, t.Year, t.Hour);
  char minute[16];
  std::snprintf(minute, sizeof minute, "%02d", t.Minute);
  return std::string(date) + std::string(timeSeparator) + minute;
}
