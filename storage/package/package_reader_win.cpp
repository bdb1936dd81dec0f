// The package file: opened for reading and locked against writing for the package's lifetime,
// entry names stored without the UTF-8 flag read in the OEM code page, and entries extracted
// to disk.
#include <windows.h>

#include "base/error.h"
#include "base/text.h"
#include "storage/files/file_stream.h"
#include "storage/files/fs.h"
#include "storage/package/package_reader.h"
#include "storage/package/package_state.h"
#include "system/wide_win.h"

namespace {

// Tools that do not set the UTF-8 flag write names in the OEM code page of their system.
std::string OemToUtf8(std::string_view raw) {
  if (raw.empty()) return {};
  const int size = static_cast<int>(raw.size());
  const int n = ::MultiByteToWideChar(CP_OEMCP, 0, raw.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_OEMCP, 0, raw.data(), size, wide.data(), n);
  return FromWide(wide);
}

}  // namespace

std::unique_ptr<TImportPackage> TImportPackage::Open(const std::string& zipFile) {
  // Opening a folder as a file fails with "access denied", which would send the user looking
  // for a permission problem.
  if (IsFolder(zipFile)) throw TError(text::Format("%s ist ein Ordner.", {zipFile}));
  auto file = std::make_unique<TFileInputStream>(zipFile, TFileInputStream::TSharing::ReadOnly);
  return OpenStream(std::move(file), zipFile, OemToUtf8);
}
