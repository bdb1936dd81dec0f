#pragma once
// Times as the window shows them: local date and time in the user's time zone, with the time
// separator of the user's regional settings.
#include <cstdint>
#include <string>
#include <string_view>

#include "base/date_time.h"

// "dd.mm.yyyy hh" + separator + "nn" for a moment already in local time; kNoTime for a year
// that does not fit the four digits of the format.
std::string FormatLocalTime(const TDateTime& time, std::string_view timeSeparator);

// Milliseconds since 1970 UTC as local "dd.mm.yyyy hh:nn"; kNoTime for 0 or less, and for a
// value too large to be a date.
std::string FormatTimestamp(std::int64_t milliseconds);

// A package's creation time as the user sees it: local "dd.mm.yyyy hh:nn" when the stored text
// has the form that the export writes (UTC), otherwise the text as stored.
std::string CreatedAtShown(std::string_view stored);

// The text for no time at all.
inline constexpr std::string_view kNoTime = "–";
