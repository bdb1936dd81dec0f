/*
 * Finds resources in the running executable and returns their bytes or, for the version resource,
 * three of its strings. OwnVersionStrings takes the first language and code page from the
 * translation table, builds a key prefix from them and looks up each string below it; what cannot
 * be found comes back empty.
 */
#include "system/own_resources.h"

#include <windows.h>

#include <cstdio>
#include <string_view>
#include <vector>

#include "system/wide_win.h"

namespace {

// A resource of the executable as bytes. Resource memory lives as long as the module and is
// never freed.
std::string_view OwnResource(const wchar_t* type, const wchar_t* name) {
  // A null name means the executable that started the process, even if this code were linked into
  // a DLL.
  const HMODULE module = ::GetModuleHandleW(nullptr);
  const HRSRC found = ::FindResourceW(module, name, type);
  if (!found) return {};
  const HGLOBAL loaded = ::LoadResource(module, found);
  const void* data = loaded ? ::LockResource(loaded) : nullptr;
  if (!data) return {};
  return {static_cast<const char*>(data), ::SizeofResource(module, found)};
}

// The value found points into block, so it is converted to a string of its own before block goes.
// Its length may count the terminating zero, which is cut off.
std::string VersionString(std::vector<char>& block, const std::wstring& prefix,
                          const wchar_t* name) {
  void* value = nullptr;
  UINT length = 0;
  if (!::VerQueryValueW(block.data(), (prefix + name).c_str(), &value, &length) || length == 0)
    return {};
  std::wstring_view text(static_cast<const wchar_t*>(value), length);
  while (!text.empty() && text.back() == L'\0') text.remove_suffix(1);
  return FromWide(text);
}

}  // namespace

TVersionStrings OwnVersionStrings() {
  const std::string_view resource = OwnResource(RT_VERSION, MAKEINTRESOURCEW(VS_VERSION_INFO));
  if (resource.empty()) return {};
  // VerQueryValue expects a block it may write to, as GetFileVersionInfo returns one; the
  // resource itself is read-only, so it works on a copy.
  std::vector<char> block(resource.begin(), resource.end());
  struct TTranslation {
    WORD Language;
    WORD CodePage;
  };
  void* value = nullptr;
  UINT length = 0;
  // For this table length counts bytes, so the check makes sure of one whole language and code
  // page pair.
  if (!::VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", &value, &length) ||
      length < sizeof(TTranslation))
    return {};
  const auto* translation = static_cast<const TTranslation*>(value);
  wchar_t prefix[64];
  // Language 0x0407 with code page 0x04b0 gives \StringFileInfo\040704b0\, 25 characters, well
  // within the 64.
  std::swprintf(prefix, 64, L"\\StringFileInfo\\%04x%04x\\", translation->Language,
                translation->CodePage);
  TVersionStrings strings;
  strings.ProductName = VersionString(block, prefix, L"ProductName");
  strings.ProductVersion = VersionString(block, prefix, L"ProductVersion");
  strings.LegalCopyright = VersionString(block, prefix, L"LegalCopyright");
  return strings;
}

std::string VersionLine(const TVersionStrings& strings) {
  return strings.ProductName + " " + strings.ProductVersion;
}

std::string OwnVersionLine() { return VersionLine(OwnVersionStrings()); }

std::string OwnResourceData(int id) {
  return std::string(OwnResource(RT_RCDATA, MAKEINTRESOURCEW(id)));
}
