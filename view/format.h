#pragma once
// Times as the window and the command line show them: a local date and time with a given time
// separator. What this computer's clock and regional settings give comes from jobs/.
#include <string>
#include <string_view>

#include "base/date_time.h"

// "dd.mm.yyyy hh" + separator + "nn" for a moment already in local time; kNoTime for a year
// that does not fit the four digits of the format.
std::string FormatLocalTime(const TDateTime& time, std::string_view timeSeparator);

// The text for no time at all.
inline constexpr std::string_view kNoTime = "–";
