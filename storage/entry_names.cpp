/*
 * Both functions work on the text alone; the check catches a leading backslash only once
 * normalising has made it "/".
 */
#include "storage/entry_names.h"

#include <algorithm>

#include "base/text.h"

bool IsSafeEntryName(std::string_view name) {
  // A substring search: "a..b" is refused like "../a".
  return name.find("..") == std::string_view::npos && !name.starts_with('/') &&
         name.find(':') == std::string_view::npos && name.find('\0') == std::string_view::npos &&
         text::IsValidUtf8(name);
}

std::string NormalisedEntryName(std::string name) {
  std::replace(name.begin(), name.end(), '\\', '/');
  return name;
}
