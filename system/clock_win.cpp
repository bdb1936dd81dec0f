/*
 * Reads the system clock as date and time fields or as milliseconds since 1970, and turns such
 * milliseconds back into local time. Both directions pass through FILETIME ticks, shifted by the
 * seconds between 1601 and 1970.
 */
#include "system/clock.h"

#include <windows.h>

namespace {

constexpr std::int64_t kSecondsFrom1601To1970 = 11644473600;
constexpr std::int64_t kTicksPerSecond = 10000000;  // FILETIME counts 100 ns
// The offset is added before the multiplication, so it is taken off the limit here: 922337203685 -
// 11644473600 = 910692730085 seconds is the last value whose ticks fit a signed 64-bit number.
constexpr std::int64_t kLargestSeconds = INT64_MAX / kTicksPerSecond - kSecondsFrom1601To1970;

TDateTime FromSystemTime(const SYSTEMTIME& t) {
  return {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds};
}

}  // namespace

TDateTime LocalNow() {
  SYSTEMTIME t;
  ::GetLocalTime(&t);
  return FromSystemTime(t);
}

TDateTime UtcNow() {
  SYSTEMTIME t;
  ::GetSystemTime(&t);
  return FromSystemTime(t);
}

std::int64_t NowMilliseconds() {
  FILETIME now;
  ::GetSystemTimeAsFileTime(&now);
  ULARGE_INTEGER ticks;
  ticks.LowPart = now.dwLowDateTime;
  ticks.HighPart = now.dwHighDateTime;
  // 100-nanosecond ticks since 1601.
  return static_cast<std::int64_t>(ticks.QuadPart / 10000) - kSecondsFrom1601To1970 * 1000;
}

std::optional<TDateTime> LocalTimeOf(std::int64_t milliseconds) {
  if (milliseconds <= 0) return std::nullopt;
  // The division drops the fraction: 1700000000999 becomes 1700000000, so the result's
  // milliseconds are 0.
  const std::int64_t seconds = milliseconds / 1000;
  if (seconds > kLargestSeconds) return std::nullopt;
  ULARGE_INTEGER ticks;
  ticks.QuadPart = static_cast<ULONGLONG>((seconds + kSecondsFrom1601To1970) * kTicksPerSecond);
  const FILETIME fileTime{ticks.LowPart, ticks.HighPart};
  SYSTEMTIME utc, local;
  if (!::FileTimeToSystemTime(&fileTime, &utc) ||
      !::SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local))
    return std::nullopt;
  return FromSystemTime(local);
}
