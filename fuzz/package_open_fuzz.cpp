// Opens a transfer package from arbitrary bytes and reads every indexed entry. Only TError may
// come out; an opened package holds a checked manifest and only safe, normalised names, each
// listed once and in order, and no entry read yields more than its recorded size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/error.h"
#include "base/stream.h"
#include "base/text.h"
#include "base/zip_read.h"
#include "storage/package/manifest.h"
#include "storage/package/package_reader.h"

namespace {

bool IsSafeName(std::string_view name) {
  return name.find("..") == std::string_view::npos && !name.starts_with('/') &&
         name.find_first_of(std::string_view(":\\\0", 3)) == std::string_view::npos &&
         !name.ends_with('/');
}

// The largest recorded size among the entries of that normalised name.
std::uint64_t LargestRecordedSize(const zip::TZipReader& reader, std::string_view name) {
  std::uint64_t largest = 0;
  for (const auto& entry : reader.Entries()) {
    std::string normalised = entry.Name;
    for (char& c : normalised) c = c == '\\' ? '/' : c;
    if (normalised == name && entry.UncompressedSize > largest) largest = entry.UncompressedSize;
  }
  return largest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  try {
    const auto package =
        TImportPackage::OpenStream(std::make_unique<TViewInputStream>(bytes), "fuzz.zip");
    const TManifest& manifest = package->Manifest();
    if (manifest.Format != TManifest::kFormat || manifest.Version > TManifest::kVersion)
      std::abort();
    TViewInputStream source(bytes);
    const zip::TZipReader reader(source);
    const auto names = package->EntriesUnder("");
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (!IsSafeName(names[i]) || !package->HasEntry(names[i])) std::abort();
      if (i > 0 && text::CompareUtf16(names[i - 1], names[i]) >= 0) std::abort();
      try {
        if (package->ReadEntry(names[i]).size() > LargestRecordedSize(reader, names[i]))
          std::abort();
      } catch (const TError&) {
      }
    }
  } catch (const TError&) {
  }
  return 0;
}
