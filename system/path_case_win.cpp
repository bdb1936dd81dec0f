#include "system/path_case.h"

#include <windows.h>

#include "system/wide_win.h"

std::string PathCaseKey(std::string_view name) {
  std::wstring wide = ToWide(name);
  if (wide.empty()) return {};
  // The invariant upper-casing maps code unit to code unit, as the file system's table does;
  // a linguistic one would change lengths (ß) and depend on the user's language.
  ::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, wide.data(),
                  static_cast<int>(wide.size()), wide.data(), static_cast<int>(wide.size()),
                  nullptr, nullptr, 0);
  return FromWide(wide);
}
