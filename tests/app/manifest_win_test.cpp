// The application manifest as Windows reads it from the executables: common controls 6,
// per-monitor DPI awareness v2, long paths, no elevation.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "system/wide_win.h"

namespace {

// Resource 1 of type RT_MANIFEST, the one Windows applies when it starts the program.
std::string EmbeddedManifest(const std::string& exe) {
  const HMODULE module = ::LoadLibraryExW(ToWide(exe).c_str(), nullptr,
                                          LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (!module) return {};
  std::string text;
  if (const HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(1), RT_MANIFEST)) {
    const HGLOBAL loaded = ::LoadResource(module, found);
    const auto* bytes = static_cast<const char*>(::LockResource(loaded));
    if (bytes) text.assign(bytes, ::SizeofResource(module, found));
  }
  ::FreeLibrary(module);
  return text;
}

TEST(Manifest, EveryExecutableCarriesIt) {
  for (const std::string& exe : {std::string(MZ_CLI_EXE), std::string(MZ_WINDOW_EXE)}) {
    const std::string manifest = EmbeddedManifest(exe);
    ASSERT_FALSE(manifest.empty()) << exe;
    for (const char* part :
         {R"(name="Microsoft.Windows.Common-Controls" version="6.0.0.0")",
          ">PerMonitorV2</dpiAwareness>", ">true</longPathAware>",
          R"(requestedExecutionLevel level="asInvoker")"}) {
      EXPECT_NE(manifest.find(part), std::string::npos) << exe << ": " << part;
    }
  }
}

}  // namespace
