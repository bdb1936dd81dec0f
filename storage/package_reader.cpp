// The package reader's checks and lookups over any stream; the package file itself is opened
// (and locked) by the Windows part.
#include <algorithm>
#include <limits>

#include "base/error.h"
#include "base/text.h"
#include "storage/entry_names.h"
#include "storage/package_state.h"

namespace {

constexpr std::string_view kManifestName = "manifest.json";

}  // namespace

std::size_t TImportPackage::TState::Find(std::string_view name) const {
  const auto it = Index.find(std::string(name));
  if (it == Index.end()) throw TError("Eintrag fehlt in der ZIP-Datei: " + std::string(name));
  return it->second;
}

TImportPackage::TEntryStream TImportPackage::TState::OpenForCopy(std::string_view name) const {
  const std::size_t i = Find(name);
  const std::uint64_t size = Zip->Entries()[i].UncompressedSize;
  if (size > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
    throw TError(zip::kReadError);
  TEntryStream copy{Zip->OpenEntry(i), static_cast<std::int64_t>(size)};
  // The entry stream makes its final checks (data end here, CRC-32) on the read that reaches
  // the recorded size. A copy of 0 bytes never reads, so an empty entry is checked now.
  if (size == 0) {
    char none = 0;
    copy.Stream->Read(&none, 0);
  }
  return copy;
}

TImportPackage::TImportPackage(TOpenKey, std::unique_ptr<TState> state)
    : FState(std::move(state)) {}

TImportPackage::~TImportPackage() = default;

std::unique_ptr<TImportPackage> TImportPackage::OpenStream(std::unique_ptr<TInputStream> source,
                                                           std::string zipFile,
                                                           zip::TNameDecoder decodeName) {
  // Every failure below leaves through the state's destructor, which closes the source.
  auto state = std::make_unique<TState>();
  state->ZipFile = std::move(zipFile);
  state->Source = std::move(source);
  state->Zip = std::make_unique<zip::TZipReader>(*state->Source, std::move(decodeName));
  const auto& entries = state->Zip->Entries();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    std::string name = NormalisedEntryName(entries[i].Name);
    // The message shows a name that is no valid UTF-8 as it would be read.
    if (!IsSafeEntryName(name))
      throw TError("Ungültiger Eintrag in der ZIP-Datei: " + text::RepairUtf8(name));
    if (name.ends_with('/')) continue;
    state->Index.insert_or_assign(std::move(name), i);
  }
  if (!state->Index.contains(std::string(kManifestName)))
    throw TError("Keine Export-Datei von Mappenzug (manifest.json fehlt).");

  auto package = std::make_unique<TImportPackage>(TOpenKey(), std::move(state));
  TState& s = *package->FState;
  s.Manifest = TManifest::Parse(package->ReadEntry(kManifestName));
  if (s.Manifest->Format != TManifest::kFormat)
    throw TError(text::Format("Unbekanntes Format „%s“.", {s.Manifest->Format}));
  if (s.Manifest->Version > TManifest::kVersion) {
    throw TError(text::Format("Die Datei stammt von einer neueren Version (Format %d).",
                              {std::to_string(s.Manifest->Version)}));
  }
  return package;
}

const std::string& TImportPackage::ZipFile() const { return FState->ZipFile; }

const TManifest& TImportPackage::Manifest() const { return *FState->Manifest; }

bool TImportPackage::HasEntry(std::string_view name) const {
  return FState->Index.contains(std::string(name));
}

std::string TImportPackage::ReadEntry(std::string_view name) {
  const std::size_t i = FState->Find(name);
  if (FState->Zip->Entries()[i].UncompressedSize >= kMaxReadSize)
    throw TError("Eintrag zu groß zum Lesen (2 GiB oder mehr): " + std::string(name));
  return FState->Zip->ReadEntry(i);
}

TImportPackage::TEntryStream TImportPackage::OpenEntry(std::string_view name) {
  return FState->OpenForCopy(name);
}

std::vector<std::string> TImportPackage::EntriesUnder(std::string_view prefix) const {
  std::vector<std::string> names;
  for (const auto& [name, position] : FState->Index)
    if (name.starts_with(prefix)) names.push_back(name);
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return text::CompareUtf16(a, b) < 0; });
  return names;
}
