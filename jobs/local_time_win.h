#pragma once
// Times as this computer shows them: in the user's time zone, with the time separator of the
// user's regional settings.
#include <cstdint>
#include <string>
#include <string_view>

// Milliseconds since 1970 UTC as local "dd.mm.yyyy hh:nn"; kNoTime for 0 or less, and for a
// value too large to be a date.
std::string FormatTimestamp(std::int64_t milliseconds);

// A package's creation time as the user sees it: local "dd.mm.yyyy hh:nn" when the stored text
// has the form that the export writes (UTC), otherwise the text as stored.
std::string CreatedAtShown(std::string_view stored);
