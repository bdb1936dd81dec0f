// The conversion to local time follows the computer's time zone, daylight saving included.
#include <windows.h>

#include "storage/wide_win.h"
#include "ui/format.h"

namespace {

constexpr std::int64_t kSecondsFrom1601To1970 = 11644473600;
constexpr std::int64_t kTicksPerSecond = 10000000;  // FILETIME counts 100 ns
constexpr std::int64_t kLargestSeconds = INT64_MAX / kTicksPerSecond - kSecondsFrom1601To1970;

std::string TimeSeparator() {
  wchar_t separator[8];
  if (::GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_STIME, separator, ARRAYSIZE(separator)) ==
      0)
    return ":";
  return FromWide(separator);
}

}  // namespace

std::string FormatTimestamp(std::int64_t milliseconds) {
  if (milliseconds <= 0) return std::string(kNoTime);
  const std::int64_t seconds = milliseconds / 1000;
  if (seconds > kLargestSeconds) return std::string(kNoTime);
  ULARGE_INTEGER ticks;
  ticks.QuadPart = static_cast<ULONGLONG>((seconds + kSecondsFrom1601To1970) * kTicksPerSecond);
  const FILETIME fileTime{ticks.LowPart, ticks.HighPart};
  SYSTEMTIME utc, local;
  if (!::FileTimeToSystemTime(&fileTime, &utc) ||
      !::SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local))
    return std::string(kNoTime);
  return FormatLocalTime({local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute},
                         TimeSeparator());
}
