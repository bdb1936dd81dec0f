#pragma once
// The user's regional settings, as numbers and times are shown.
#include <string>

// "," under German settings; "." when the system does not say.
std::string DecimalSeparator();
// ":" under German settings and when the system does not say.
std::string TimeSeparator();
