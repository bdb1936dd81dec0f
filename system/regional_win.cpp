/*
 * Reads separators from the user's locale, with a fixed fallback for each.
 */
#include "system/regional.h"

#include <windows.h>

#include "system/wide_win.h"

namespace {

std::string LocaleText(LCTYPE what, const char* fallback) {
  // A value that does not fit makes the call fail, which yields the fallback.
  wchar_t value[8];
  if (::GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, what, value, ARRAYSIZE(value)) == 0)
    return fallback;
  return FromWide(value);
}

}  // namespace

std::string DecimalSeparator() { return LocaleText(LOCALE_SDECIMAL, "."); }

std::string TimeSeparator() { return LocaleText(LOCALE_STIME, ":"); }
