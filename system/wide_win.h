#pragma once
// The one crossing between the system's UTF-8 strings and the UTF-16 of the W functions.
#include <string>
#include <string_view>

#include "base/text.h"

static_assert(sizeof(wchar_t) == sizeof(char16_t), "the W functions take UTF-16");

inline std::wstring ToWide(std::string_view utf8) {
  const std::u16string units = text::ToUtf16(utf8);
  return std::wstring(units.begin(), units.end());
}

inline std::string FromWide(std::wstring_view utf16) {
  return text::FromUtf16(
      std::u16string_view(reinterpret_cast<const char16_t*>(utf16.data()), utf16.size()));
}
