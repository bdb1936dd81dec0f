#pragma once
// What an open package holds, shared by the portable reader and its Windows file part.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/stream.h"
#include "base/zip_read.h"
#include "storage/package/manifest.h"
#include "storage/package/package_reader.h"

// Declared in this order so that destruction frees the manifest, then the index and the
// reader, and closes the source last.
struct TImportPackage::TState {
  std::string ZipFile;
  std::unique_ptr<TInputStream> Source;
  std::unique_ptr<zip::TZipReader> Zip;
  // Normalised name to the entry's position in the central directory; no directory entries.
  std::unordered_map<std::string, std::size_t> Index;
  std::unique_ptr<TManifest> Manifest;

  // The entry's position; raises kMissingEntryPrefix + name when absent.
  std::size_t Find(std::string_view name) const;

  // See TImportPackage::OpenEntry.
  TEntryStream OpenForCopy(std::string_view name) const;
};
