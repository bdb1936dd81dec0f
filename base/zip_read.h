#pragma once
// Reads a ZIP archive: the central directory (plain and Zip64), entries stored, deflated or
// Deflate64-compressed, as a whole or as a decompressing stream. Damaged and hostile input
// ends in TError with one of these messages:
//   "Fehler beim Lesen der ZIP-Datei"               not a ZIP archive, damaged directory or
//                                                   data, CRC-32 mismatch, more data than
//                                                   recorded, unsupported method/encryption
//   "Stream-Lesefehler"                             file or entry data end too early
//   "Ungültige Signatur des lokalen Zip-Headers"    damaged local header
//   "Ungültige Signatur des zentralen Zip-Headers"  damaged central-directory record
// and, on opening, with a sentence that names the entry (see the texts below) when the
// entries' local records contradict the directory.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "base/stream.h"

namespace zip {

inline constexpr const char* kReadError = "Fehler beim Lesen der ZIP-Datei";
inline constexpr const char* kLocalHeaderError = "Ungültige Signatur des lokalen Zip-Headers";
inline constexpr const char* kCentralHeaderError = "Ungültige Signatur des zentralen Zip-Headers";

// One entry as its central-directory record describes it (Zip64 values already applied).
struct TEntry {
  // The stored name decoded to UTF-8: as is when the entry declares UTF-8 (flag bit 11), and
  // then not necessarily well-formed; otherwise through the reader's decoder. Separators are
  // left as stored.
  std::string Name;
  std::uint16_t Flags = 0;
  std::uint16_t Method = 0;
  std::uint32_t DosTime = 0;  // MS-DOS date (high 16 bits) and time (low 16 bits)
  std::uint32_t Crc32 = 0;
  std::uint64_t CompressedSize = 0;
  std::uint64_t UncompressedSize = 0;
  std::uint64_t LocalHeaderOffset = 0;
  std::uint64_t DataOffset = 0;  // the compressed data, just after the local header
};

// The stored (compressed) bytes that the first done of an entry's size bytes stand for, in
// proportion; for progress, which counts what was read of the archive.
std::uint64_t StoredShare(std::uint64_t storedSize, std::uint64_t size, std::uint64_t done);

// Two entries whose local records and data share bytes: readers that walk the local headers
// and readers that follow the directory would see different archives, and one small archive
// could stand for any amount of data. Names are shown as text::Visible shows them.
std::string OverlapErrorText(std::string_view first, std::string_view second);
// A local header whose name, method or sizes differ from the entry's central record.
std::string LocalHeaderMismatchText(std::string_view name);

// Decodes a name stored without the UTF-8 flag; the default is code page 437.
using TNameDecoder = std::function<std::string(std::string_view)>;

class TZipReader {
public:
  // Reads the end records, the whole central directory and every entry's local header; refuses
  // an archive whose local headers contradict the directory or whose entries overlap, so that
  // each entry's bytes are its own. The source must outlive the reader and every entry stream
  // opened from it.
  explicit TZipReader(TInputStream& ASource, TNameDecoder ADecodeName = {});
  TZipReader(const TZipReader&) = delete;
  TZipReader& operator=(const TZipReader&) = delete;

  // The entries in central-directory order.
  const std::vector<TEntry>& Entries() const { return FEntries; }

  // The whole content of an entry, checked against its recorded size and CRC-32.
  std::string ReadEntry(std::size_t index) const;

  // A decompressing stream over an entry. Size() is the recorded uncompressed size; Read
  // gives exactly min(count, Size() - Position()) bytes or raises, so no more than the
  // recorded size ever comes out, and data that end early raise "Stream-Lesefehler". The
  // read that reaches the size also checks that the compressed data end exactly there and
  // that the CRC-32 matches, so a reader that got every byte without an error got the right
  // bytes. Seeking backwards starts the decompression anew. Entry streams position and read
  // the source under the reader's lock, so several may be read at once, each by one thread,
  // and decompress outside it; nobody else may move the source meanwhile.
  std::unique_ptr<TInputStream> OpenEntry(std::size_t index) const;

private:
  // Returns the names as stored, which the local headers must repeat.
  std::vector<std::string> ReadDirectory(std::uint64_t offset, std::uint64_t size,
                                         std::uint64_t count);
  void CheckLocalHeaders(const std::vector<std::string>& rawNames, std::uint64_t directoryOffset);

  TInputStream& FSource;
  mutable std::mutex FSourceLock;  // held from positioning the source to the end of its read
  TNameDecoder FDecodeName;
  std::vector<TEntry> FEntries;
};

}  // namespace zip
