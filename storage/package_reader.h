#pragma once
// An opened, checked transfer package: the ZIP file held open (and locked against writing)
// for the object's lifetime, an index of its entry names and the parsed manifest.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "storage/manifest.h"

class TImportPackage {
public:
  // Opens and checks the package; raises TError with the German message of the first failed
  // check (invalid entry name, no manifest, unreadable manifest, unknown format, newer
  // version, damaged archive, file not openable). A failure leaves no open file behind.
  static std::unique_ptr<TImportPackage> Open(const std::string& zipFile);
  ~TImportPackage();
  TImportPackage(const TImportPackage&) = delete;
  TImportPackage& operator=(const TImportPackage&) = delete;

  const std::string& ZipFile() const;
  const TManifest& Manifest() const;

  // Names are normalised ("/" separators), compared exactly.
  bool HasEntry(std::string_view name) const;
  // The entry's whole content, CRC-checked. Raises "Eintrag fehlt in der ZIP-Datei: " + name.
  std::string ReadEntry(std::string_view name);
  // Streams the entry into fileName through the atomic write (temporary file, then rename),
  // creating missing folders; the target stays as it was when anything fails.
  void ExtractEntry(std::string_view name, const std::string& fileName);
  // Every indexed name that begins with prefix, sorted by UTF-16 code units.
  std::vector<std::string> EntriesUnder(std::string_view prefix) const;

  // Entries are read through one shared file position: one thread at a time.
private:
  struct TState;
  explicit TImportPackage(std::unique_ptr<TState> state);
  std::unique_ptr<TState> FState;
};
