#pragma once
// The system clock and the computer's time zone.
#include <cstdint>
#include <optional>

#include "base/date_time.h"

TDateTime LocalNow();
TDateTime UtcNow();
// Milliseconds since 1970 UTC.
std::int64_t NowMilliseconds();
// Milliseconds since 1970 UTC as local time (daylight saving included); none for 0 or less
// and for a value the system cannot convert.
std::optional<TDateTime> LocalTimeOf(std::int64_t milliseconds);
