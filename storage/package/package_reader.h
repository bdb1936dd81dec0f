#pragma once
// An opened, checked transfer package: the ZIP file held open (and locked against writing)
// for the object's lifetime, an index of its entry names and the parsed manifest.
//
// The chief header of storage/package, the transfer package's format (with manifest.h and
// entry_names.h): it includes base/, system/, storage/files and storage/local.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/progress.h"
#include "base/stream.h"
#include "base/zip_read.h"
#include "storage/package/manifest.h"

inline constexpr std::string_view kVerifyStoppedText =
    "Prüfung abgebrochen: Die Export-Datei wurde nicht ganz gelesen.";

// The start of the messages for an entry that the package lacks, and for one too large to read
// into memory; the entry's name follows.
inline constexpr std::string_view kMissingEntryPrefix = "Eintrag fehlt in der ZIP-Datei: ";
inline constexpr std::string_view kTooLargeToReadPrefix =
    "Eintrag zu groß zum Lesen (2,15 GB oder mehr): ";

// The open transfer package: the reader that the import, info and verify all use.
class TImportPackage {
public:
  // Opens and checks the package; raises TError with the German message of the first failed
  // check (a folder: "FILE ist ein Ordner."; an empty file: "FILE ist leer."; no archive or
  // a damaged directory: "FILE ist keine ZIP-Datei oder unvollständig."; local headers
  // contradicting the directory or entries sharing data: "FILE ist beschädigt: " + which;
  // invalid entry name: unsafe or not well-formed UTF-8; a name that repeats once normalised;
  // no manifest, unreadable manifest, a session listed twice, unknown format, newer version;
  // file not openable). A failure leaves no open file behind.
  static std::unique_ptr<TImportPackage> Open(const std::string& zipFile);
  // The same checks over an archive that is already open as a stream (Open uses it with the
  // locked file; tests and fuzzing with bytes in memory). zipFile is only recorded. Names
  // stored without the UTF-8 flag go through decodeName (code page 437 when empty).
  static std::unique_ptr<TImportPackage> OpenStream(std::unique_ptr<TInputStream> source,
                                                    std::string zipFile,
                                                    zip::TNameDecoder decodeName = {});
  ~TImportPackage();
  TImportPackage(const TImportPackage&) = delete;
  TImportPackage& operator=(const TImportPackage&) = delete;

  const std::string& ZipFile() const;
  const TManifest& Manifest() const;

  // Names are normalised ("/" separators), well-formed UTF-8, compared exactly. A damaged
  // entry raises "Eintrag „NAME“ in FILE ist beschädigt: " + the reason, from every read below.
  bool HasEntry(std::string_view name) const;
  // The bytes the entry takes in the package (compressed); 0 for a name the package lacks.
  std::uint64_t StoredSize(std::string_view name) const;
  // The entry's whole content, CRC-checked. Raises kMissingEntryPrefix + name,
  // and for a recorded size of kMaxReadSize or more (a size from another computer is not
  // trusted with memory) kTooLargeToReadPrefix + name.
  static constexpr std::uint64_t kMaxReadSize = std::uint64_t{1} << 31;
  std::string ReadEntry(std::string_view name);
  // A decompressing stream over the entry for a copy of exactly Size bytes: a copy that took
  // them all without an error got the recorded bytes, CRC-32 checked. Raises as ReadEntry's
  // missing entry, and for a size that no file can have.
  struct TEntryStream {
    std::unique_ptr<TInputStream> Stream;
    std::int64_t Size = 0;
  };
  TEntryStream OpenEntry(std::string_view name);
  // Reads every entry to its end (size and CRC-32 checked), checks that every file the
  // manifest names is there and that every entry belongs to a session or a project's memory.
  // Reports the package bytes read of all entries'; asked to stop, raises TJobStopped
  // (kVerifyStoppedText) between two pieces. It also reports what an import of every session
  // would refuse, so it is defined beside those rules (storage/check/package_verify.cpp), and
  // a caller links storage/check.
  struct TVerifyResult {
    std::vector<std::string> Problems;  // one German text each; none for a whole package
    std::size_t EntriesRead = 0;
  };
  TVerifyResult Verify(const TJobProgress& progress = {});
  // Every indexed name that begins with prefix, sorted by UTF-16 code units.
  std::vector<std::string> EntriesUnder(std::string_view prefix) const;

  // Entries are read through one shared file position: one thread at a time.
private:
  struct TState;
  // Only Open makes packages; the key lets it do so through std::make_unique.
  class TOpenKey {
    friend class TImportPackage;
    explicit TOpenKey() = default;
  };

public:
  TImportPackage(TOpenKey, std::unique_ptr<TState> AState);

private:
  std::unique_ptr<TState> FState;
};
