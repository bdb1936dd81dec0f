// The package reader's checks and lookups over any stream; the package file itself is opened
// (and locked) by the Windows part.
#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#include "base/error.h"
#include "base/stream.h"
#include "base/text.h"
#include "base/zip_read.h"
#include "storage/package/entry_names.h"
#include "storage/package/manifest.h"
#include "storage/package/package_reader.h"
#include "storage/package/package_state.h"

namespace {

// Whether two entries store the same bytes the same way: then they mean one content.
bool SameStoredData(TInputStream& source, const zip::TEntry& a, const zip::TEntry& b) {
  if (a.Method != b.Method || a.Crc32 != b.Crc32 || a.CompressedSize != b.CompressedSize ||
      a.UncompressedSize != b.UncompressedSize)
    return false;
  constexpr std::size_t kPiece = 64 * 1024;
  std::string x(kPiece, '\0'), y(kPiece, '\0');
  for (std::uint64_t done = 0; done < a.CompressedSize;) {
    const auto n =
        static_cast<std::size_t>(std::min<std::uint64_t>(kPiece, a.CompressedSize - done));
    source.Seek(a.DataOffset + done);
    ReadExact(source, x.data(), n);
    source.Seek(b.DataOffset + done);
    ReadExact(source, y.data(), n);
    if (std::memcmp(x.data(), y.data(), n) != 0) return false;
    done += n;
  }
  return true;
}

constexpr std::string_view kManifestName = "manifest.json";

std::string EntryDamagedText(std::string_view name, std::string_view zipFile,
                             std::string_view reason) {
  return text::Format("Eintrag „%s“ in %s ist beschädigt: %s", {name, zipFile, reason});
}

// An entry stream whose failures say which entry of which package is damaged: the bare
// messages of the ZIP layer leave the user guessing.
class TNamedEntryStream : public TInputStream {
public:
  TNamedEntryStream(std::unique_ptr<TInputStream> AInner, std::string AName, std::string AZipFile)
      : FInner(std::move(AInner)), FName(std::move(AName)), FZipFile(std::move(AZipFile)) {}

  std::size_t Read(void* buffer, std::size_t count) override {
    try {
      return FInner->Read(buffer, count);
    } catch (const TError& e) {
      throw TError(EntryDamagedText(FName, FZipFile, e.what()));
    }
  }
  void Seek(std::uint64_t position) override {
    try {
      FInner->Seek(position);
    } catch (const TError& e) {
      throw TError(EntryDamagedText(FName, FZipFile, e.what()));
    }
  }
  std::uint64_t Position() const override { return FInner->Position(); }
  std::uint64_t Size() const override { return FInner->Size(); }

private:
  std::unique_ptr<TInputStream> FInner;
  std::string FName;
  std::string FZipFile;
};

// The ZIP layer's bare texts say nothing of which file; a user needs the file named and what
// is wrong with it in plain words. Refusals that name entries keep their reason.
std::unique_ptr<zip::TZipReader> OpenArchive(TInputStream& source, const std::string& zipFile,
                                             zip::TNameDecoder decodeName) {
  if (source.Size() == 0) throw TError(text::Format("%s ist leer.", {zipFile}));
  try {
    return std::make_unique<zip::TZipReader>(source, std::move(decodeName));
  } catch (const TError& e) {
    const std::string_view reason = e.what();
    for (const std::string_view bare :
         {std::string_view(zip::kReadError), std::string_view(kStreamReadError),
          std::string_view(zip::kLocalHeaderError), std::string_view(zip::kCentralHeaderError)}) {
      if (reason == bare)
        throw TError(text::Format("%s ist keine ZIP-Datei oder unvollständig.", {zipFile}));
    }
    throw TError(text::Format("%s ist beschädigt: %s", {zipFile, reason}));
  }
}

}  // namespace

std::size_t TImportPackage::TState::Find(std::string_view name) const {
  const auto it = Index.find(std::string(name));
  if (it == Index.end()) throw TError(std::string(kMissingEntryPrefix) + std::string(name));
  return it->second;
}

TImportPackage::TEntryStream TImportPackage::TState::OpenForCopy(std::string_view name) const {
  const std::size_t i = Find(name);
  const std::uint64_t size = Zip->Entries()[i].UncompressedSize;
  if (size > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
    throw TError(EntryDamagedText(name, ZipFile, zip::kReadError));
  TEntryStream copy{
      std::make_unique<TNamedEntryStream>(Zip->OpenEntry(i), std::string(name), ZipFile),
      static_cast<std::int64_t>(size)};
  // The entry stream makes its final checks (data end here, CRC-32) on the read that reaches
  // the recorded size. A copy of 0 bytes never reads, so an empty entry is checked now.
  if (size == 0) {
    char none = 0;
    copy.Stream->Read(&none, 0);
  }
  return copy;
}

TImportPackage::TImportPackage(TOpenKey, std::unique_ptr<TState> AState)
    : FState(std::move(AState)) {}

TImportPackage::~TImportPackage() = default;

std::unique_ptr<TImportPackage> TImportPackage::OpenStream(std::unique_ptr<TInputStream> source,
                                                           std::string zipFile,
                                                           zip::TNameDecoder decodeName) {
  // Every failure below leaves through the state's destructor, which closes the source.
  auto state = std::make_unique<TState>();
  state->ZipFile = std::move(zipFile);
  state->Source = std::move(source);
  state->Zip = OpenArchive(*state->Source, state->ZipFile, std::move(decodeName));
  const auto& entries = state->Zip->Entries();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    std::string name = NormalisedEntryName(entries[i].Name);
    // The message shows a name that is no valid UTF-8 as it would be read, and a NUL that
    // would cut it short as "\x00".
    if (!IsSafeEntryName(name)) throw TError(InvalidEntryText(name));
    if (name.ends_with('/')) continue;
    // Other readers take the first of two equal names, others the last: which content a
    // package means must not depend on the reader. A repeat of the very same stored bytes
    // means one content whichever is taken; the export of a shared transcript's file history
    // once wrote it so, for each session that names it.
    const auto [at, isNew] = state->Index.try_emplace(name, i);
    if (!isNew && !SameStoredData(*state->Source, entries[at->second], entries[i]))
      throw TError(
          text::Format("Der Eintrag „%s“ kommt in %s mehrmals vor.", {name, state->ZipFile}));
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

std::uint64_t TImportPackage::StoredSize(std::string_view name) const {
  const auto found = FState->Index.find(std::string(name));
  return found == FState->Index.end() ? 0 : FState->Zip->Entries()[found->second].CompressedSize;
}

std::string TImportPackage::ReadEntry(std::string_view name) {
  const std::size_t i = FState->Find(name);
  if (FState->Zip->Entries()[i].UncompressedSize >= kMaxReadSize)
    throw TError(std::string(kTooLargeToReadPrefix) + std::string(name));
  try {
    return FState->Zip->ReadEntry(i);
  } catch (const TError& e) {
    throw TError(EntryDamagedText(name, FState->ZipFile, e.what()));
  }
}

TImportPackage::TEntryStream TImportPackage::OpenEntry(std::string_view name) {
  return FState->OpenForCopy(name);
}

std::vector<std::string> TImportPackage::EntriesUnder(std::string_view prefix) const {
  std::vector<std::string> names;
  for (const auto& [name, position] : FState->Index)
    if (name.starts_with(prefix)) names.push_back(name);
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return text::CompareUtf16(a, b) < 0;
  });
  return names;
}
