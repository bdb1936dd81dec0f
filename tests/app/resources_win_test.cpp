// The executables' resources as Windows reads them: the application manifest (common controls 6,
// per-monitor DPI awareness v2, long paths, no elevation), the icon in every size Explorer and
// the taskbar ask for, and the version information that Properties → Details shows.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "base/version.h"
#include "system/wide_win.h"
#include "tests/app/cli_run_win.h"

namespace {

// The manifest and icon tests loop over this list. The version test pairs the same two paths with
// descriptions of its own, so a further executable has to be entered there as well.
const std::vector<std::string> kExecutables = {MZ_CLI_EXE, MZ_WINDOW_EXE};

// An executable loaded as data only, for reading its resources.
class TResources {
public:
  // Loaded this way, the file is mapped without running its code or resolving its imports. A
  // failed load leaves the handle null and is not reported here; it shows as an empty string from
  // Data.
  explicit TResources(const std::string& AExe)
      : FModule(::LoadLibraryExW(ToWide(AExe).c_str(), nullptr,
                                 LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)) {}
  ~TResources() {
    if (FModule) ::FreeLibrary(FModule);
  }
  // The destructor frees the module, so a copy would free the same handle a second time.
  TResources(const TResources&) = delete;
  TResources& operator=(const TResources&) = delete;

  // Takes the type before the name, the other way round from FindResourceW. The bytes are copied
  // out, so the result outlives the module: the manifest test calls this on a temporary that is
  // gone at the end of the statement.
  std::string Data(const wchar_t* type, const wchar_t* name) const {
    if (!FModule) return {};
    const HRSRC found = ::FindResourceW(FModule, name, type);
    if (!found) return {};
    const auto* bytes = static_cast<const char*>(::LockResource(::LoadResource(FModule, found)));
    return bytes ? std::string(bytes, ::SizeofResource(FModule, found)) : std::string();
  }

private:
  HMODULE FModule;
};

// Copies byte by byte because a field in a resource need not be aligned for T. A read that would
// pass the end gives a zero value: a WORD at offset 4 needs at least 6 bytes.
template <typename T>
T ReadAt(const std::string& bytes, std::size_t offset) {
  T value{};
  if (offset + sizeof value <= bytes.size())
    std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

// The version strings of the German Unicode block, read as Explorer reads them.
std::map<std::string, std::string> VersionStrings(const std::string& exe, VS_FIXEDFILEINFO& fixed) {
  const std::wstring path = ToWide(exe);
  DWORD ignored = 0;
  // The size is 0 when the file has no version information or cannot be read. The map is then
  // empty and fixed keeps what the caller put into it, which is why the caller zeroes it first.
  std::vector<char> block(::GetFileVersionInfoSizeW(path.c_str(), &ignored));
  if (block.empty() ||
      !::GetFileVersionInfoW(path.c_str(), 0, static_cast<DWORD>(block.size()), block.data()))
    return {};
  void* value = nullptr;
  UINT length = 0;
  if (::VerQueryValueW(block.data(), L"\\", &value, &length) && length >= sizeof fixed)
    std::memcpy(&fixed, value, sizeof fixed);
  std::map<std::string, std::string> strings;
  for (const char* name : {"FileDescription", "FileVersion", "InternalName", "LegalCopyright",
                           "OriginalFilename", "ProductName", "ProductVersion"}) {
    const std::wstring key = L"\\StringFileInfo\\040704B0\\" + ToWide(name);
    // For a string value the length counts characters including the closing null, hence length -
    // 1. A name that the block lacks is left out of the map, and strings.at in the test then
    // throws and fails it.
    if (::VerQueryValueW(block.data(), key.c_str(), &value, &length) && length > 0)
      strings[name] = FromWide(std::wstring_view(static_cast<const wchar_t*>(value), length - 1));
  }
  return strings;
}

// Without a backslash rfind gives npos, and npos + 1 wraps round to 0, so a bare file name comes
// back whole.
std::string FileName(const std::string& path) { return path.substr(path.rfind('\\') + 1); }

TEST(Resources, EveryExecutableCarriesTheManifest) {
  for (const std::string& exe : kExecutables) {
    const std::string manifest = TResources(exe).Data(RT_MANIFEST, MAKEINTRESOURCEW(1));
    ASSERT_FALSE(manifest.empty()) << exe;
    for (const char* part : {R"(name="Microsoft.Windows.Common-Controls" version="6.0.0.0")",
                             ">PerMonitorV2</dpiAwareness>", ">true</longPathAware>",
                             R"(requestedExecutionLevel level="asInvoker")"}) {
      EXPECT_NE(manifest.find(part), std::string::npos) << exe << ": " << part;
    }
  }
}

TEST(Resources, EveryExecutableCarriesTheIconInEverySize) {
  for (const std::string& exe : kExecutables) {
    const TResources resources(exe);
    // The icon with the lowest id is the one Explorer shows for the file.
    const std::string group = resources.Data(RT_GROUP_ICON, MAKEINTRESOURCEW(1));
    // The directory's header has 6 bytes, and the image count is the WORD at offset 4. This check
    // makes sure that the count is read from the resource and is not the zero ReadAt gives past
    // the end.
    ASSERT_GE(group.size(), 6u) << exe;
    const auto count = ReadAt<WORD>(group, 4);
    std::vector<int> sizes;
    for (WORD i = 0; i < count; ++i) {
      // GRPICONDIRENTRY: width, height, colours, reserved, planes, bits, bytes, id (14 bytes).
      const std::size_t entry = 6 + 14u * i;
      // The width is a single byte, which cannot hold 256; a 0 stands for it.
      const int width = ReadAt<BYTE>(group, entry) == 0 ? 256 : ReadAt<BYTE>(group, entry);
      sizes.push_back(width);
      EXPECT_EQ(ReadAt<WORD>(group, entry + 6), 32) << exe << ", " << width << " px: bits";
      const std::string image =
          resources.Data(RT_ICON, MAKEINTRESOURCEW(ReadAt<WORD>(group, entry + 12)));
      ASSERT_FALSE(image.empty()) << exe << ", " << width << " px";
      // The 256 px image is stored compressed (PNG), as Windows Vista and later take it.
      if (width == 256) {
        EXPECT_EQ(image.substr(1, 3), "PNG") << exe;
      }
      // Windows makes an icon of each image at its size.
      const HICON icon = ::CreateIconFromResourceEx(
          reinterpret_cast<BYTE*>(const_cast<char*>(image.data())),
          static_cast<DWORD>(image.size()), TRUE, 0x00030000, width, width, LR_DEFAULTCOLOR);
      ASSERT_NE(icon, nullptr) << exe << ", " << width << " px";
      ICONINFO info{};
      // GetIconInfo creates a colour and a mask bitmap that the caller owns, so both are deleted
      // along with the icon.
      ASSERT_TRUE(::GetIconInfo(icon, &info));
      BITMAP bitmap{};
      ::GetObjectW(info.hbmColor, sizeof bitmap, &bitmap);
      // A wrong size must not leave the test here, or the handles below would stay open.
      EXPECT_EQ(bitmap.bmWidth, width) << exe;
      ::DeleteObject(info.hbmColor);
      ::DeleteObject(info.hbmMask);
      ::DestroyIcon(icon);
    }
    // The vectors are compared in order, so a missing, additional or moved image fails as well.
    EXPECT_EQ(sizes, (std::vector<int>{16, 20, 24, 32, 40, 48, 64, 256})) << exe;
  }
}

TEST(Resources, EveryExecutableStatesTheOneVersion) {
  const std::map<std::string, std::string> descriptions = {
      {MZ_CLI_EXE, "Mappenzug (Kommandozeile)"}, {MZ_WINDOW_EXE, "Mappenzug"}};
  for (const auto& [exe, description] : descriptions) {
    VS_FIXEDFILEINFO fixed{};
    const auto strings = VersionStrings(exe, fixed);
    // Each half of the binary version packs two numbers into one DWORD: 1, 2, 3, 4 would give
    // 0x00010002 and 0x00030004.
    const DWORD numbers[] = {MZ_VERSION_NUMBERS};
    EXPECT_EQ(fixed.dwFileVersionMS, (numbers[0] << 16) | numbers[1]) << exe;
    EXPECT_EQ(fixed.dwFileVersionLS, (numbers[2] << 16) | numbers[3]) << exe;
    EXPECT_EQ(fixed.dwProductVersionMS, fixed.dwFileVersionMS) << exe;
    EXPECT_EQ(fixed.dwProductVersionLS, fixed.dwFileVersionLS) << exe;
    EXPECT_EQ(strings.at("ProductName"), "Mappenzug") << exe;
    EXPECT_EQ(strings.at("ProductVersion"), MZ_VERSION) << exe;
    EXPECT_EQ(strings.at("FileVersion"), MZ_VERSION_FULL) << exe;
    EXPECT_EQ(strings.at("OriginalFilename"), FileName(exe)) << exe;
    EXPECT_EQ(strings.at("InternalName"), FileName(exe)) << exe;
    EXPECT_TRUE(strings.at("LegalCopyright").starts_with("© 20")) << exe;
    EXPECT_EQ(strings.at("FileDescription"), description) << exe;
  }
}

TEST(Resources, VersionOptionPrintsTheResourcesVersion) {
  const clitest::TRun run = clitest::RunCli({"--version"});
  EXPECT_EQ(run.exitCode, 0u);
  // MZ_VERSION is also what the test above expects as ProductVersion, which ties the printed
  // version to the embedded one. It is joined to its neighbours at compile time and so has to be a
  // string literal.
  EXPECT_EQ(run.out, "Mappenzug " MZ_VERSION "\r\n");
  EXPECT_EQ(run.err, "");
}

}  // namespace
