#include "storage/entry_names.h"

#include "base/text.h"

bool IsSafeEntryName(std::string_view name) {
  return name.find("..") == std::string_view::npos && !name.starts_with('/') &&
         name.find(':') == std::string_view::npos && name.find('\0') == std::string_view::npos &&
         text::IsValidUtf8(name);
}
