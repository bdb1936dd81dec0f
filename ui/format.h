#pragma once
// Times as the window shows them: local date and time in the user's time zone, with the time
// separator of the user's regional settings.
#include <cstdint>
#include <string>
#include <string_view>

// A moment already converted to local time.
struct TLocalTime {
  int Year = 0;
  int Month = 0;
  int Day = 0;
  int Hour = 0;
  int Minute = 0;
};

// "dd.mm.yyyy hh" + separator + "nn".
std::string FormatLocalTime(const TLocalTime& time, std::string_view timeSeparator);

// Milliseconds since 1970 UTC as local "dd.mm.yyyy hh:nn"; "–" for 0 or less, and for a value
// too large to be a date.
std::string FormatTimestamp(std::int64_t milliseconds);

// The text for no time at all.
inline constexpr std::string_view kNoTime = "\xE2\x80\x93";
