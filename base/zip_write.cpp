/*
 * Lays out the ZIP records around the entry data that AddEntries writes. For each entry AddEntries
 * calls BeginEntry and WriteLocalHeader, streams the deflated blocks, then calls
 * CompleteLocalHeader, which seeks back to fill in what only the finished data tell. FEnd moves on
 * only after that, so an entry that failed halfway is overwritten by the next one or by the
 * central directory. Close comes last and builds the directory from FEntries.
 */
#include "base/zip_write.h"

#include <stdexcept>
#include <utility>

#include "base/error.h"
#include "base/zip_block_ring.h"
#include "base/zip_format.h"

namespace zip {
namespace {

using namespace format;

// The central directory is collected in pieces of about this size before it is written.
constexpr std::size_t kDirectoryFlushSize = 1024 * 1024;

}  // namespace

// 2025-11-29 15:16:58 gives 45*512 + 11*32 + 29 = 23421 as the date and 15*2048 + 16*32 + 29 =
// 31261 as the time; an odd second rounds down.
std::uint32_t DosDateTime(const TDateTime& time) {
  // Month and day count from 1, so the lower bound is 1 January 1980, not all zero bits.
  if (time.Year < 1980) return (0u << 25) | (1u << 21) | (1u << 16);
  if (time.Year > 2107)
    return (127u << 25) | (12u << 21) | (31u << 16) | (23u << 11) | (59u << 5) | 29u;
  const auto date =
      static_cast<std::uint32_t>(((time.Year - 1980) << 9) | (time.Month << 5) | time.Day);
  const auto clock =
      static_cast<std::uint32_t>((time.Hour << 11) | (time.Minute << 5) | (time.Second / 2));
  return (date << 16) | clock;
}

// Offsets are positions in the output stream, so bytes already before the archive count in them.
TZipWriter::TZipWriter(TOutputStream& AOut, TClock AClock, TWriterOptions AOptions)
    : FOut(AOut), FClock(std::move(AClock)), FOptions(AOptions), FEnd(AOut.Position()) {}

TZipWriter::~TZipWriter() {
  if (FClosed) return;
  try {
    Close();
  } catch (...) {
    // An exception is already on its way out, or the output failed; nothing more to save.
  }
}

TZipWriter::TWritten TZipWriter::BeginEntry(std::string_view name) const {
  if (FClosed) throw std::logic_error("ZIP archive already closed");
  // The headers hold the name's length in 16 bits; 65535 bytes still fit.
  if (name.size() > kMarker16) {
    throw TError("Der Name des ZIP-Eintrags ist zu lang: " + std::string(name.substr(0, 260)));
  }
  TWritten entry;
  entry.Name = name;
  entry.Offset = FEnd;
  entry.DosTime = DosDateTime(FClock());
  return entry;
}

// Deflate at its worst adds about 5 bytes per 16 KiB stored block and a few bytes at the end;
// a tenth of a percent and 64 bytes cover that.
bool TZipWriter::MayNeedZip64(std::uint64_t announcedSize) const {
  const std::uint64_t bound = announcedSize + (announcedSize >> 10) + 64;
  // A bound smaller than its input has wrapped around 64 bits and counts as too large. With the
  // default threshold, 4290000000 announced bytes stay below it (bound 4294189517), while
  // 4291000000 reserve the room (4295190493).
  return bound < announcedSize || NeedsZip64(bound);
}

void TZipWriter::WriteLocalHeader(const TWritten& entry) {
  const bool zip64 = entry.Zip64InLocalHeader;
  std::string header;
  header.reserve(kLocalHeaderSize + entry.Name.size() + kLocalZip64ExtraSize);
  Put32(header, kLocalHeaderSignature);
  Put16(header, zip64 ? kVersionZip64 : kVersion20);
  Put16(header, kFlagUtf8);
  Put16(header, kMethodDeflated);
  Put32(header, entry.DosTime);
  Put32(header, 0);  // CRC-32 and sizes follow in CompleteLocalHeader
  Put32(header, zip64 ? kMarker32 : 0);
  Put32(header, zip64 ? kMarker32 : 0);
  Put16(header, static_cast<std::uint16_t>(entry.Name.size()));
  Put16(header, zip64 ? kLocalZip64ExtraSize : 0);
  header += entry.Name;
  if (zip64) {
    Put16(header, kZip64ExtraId);
    Put16(header, 16);
    Put64(header, 0);
    Put64(header, 0);
  }
  FOut.Write(header.data(), header.size());
}

void TZipWriter::CompleteLocalHeader(const TWritten& entry) {
  // The caller takes FEnd from the position afterwards, so the stream must return to the end of
  // the data.
  const std::uint64_t dataEnd = FOut.Position();
  std::string fields;
  Put32(fields, entry.Crc32);
  if (entry.Zip64InLocalHeader) {
    Put32(fields, kMarker32);
    Put32(fields, kMarker32);
  } else {
    Put32(fields, static_cast<std::uint32_t>(entry.CompressedSize));
    Put32(fields, static_cast<std::uint32_t>(entry.UncompressedSize));
  }
  // Signature, version, flags, method and time take 4 + 2 + 2 + 2 + 4 = 14 bytes; CRC-32 and the
  // two sizes follow.
  FOut.Seek(entry.Offset + 14);
  FOut.Write(fields.data(), fields.size());
  if (entry.Zip64InLocalHeader) {
    std::string sizes;
    // The Zip64 extra puts the uncompressed size first, the reverse of the header's own fields.
    Put64(sizes, entry.UncompressedSize);
    Put64(sizes, entry.CompressedSize);
    // The 4 bytes skipped are the extra's id and length.
    FOut.Seek(entry.Offset + kLocalHeaderSize + entry.Name.size() + 4);
    FOut.Write(sizes.data(), sizes.size());
  }
  FOut.Seek(dataEnd);
}

void TZipWriter::AppendCentralRecord(std::string& out, const TWritten& entry) const {
  std::string extra;
  // Returns the value itself, or the marker after appending the value to the extra, so the order
  // of the calls below is the order in the extra.
  const auto field32 = [&](std::uint64_t value) -> std::uint32_t {
    if (!NeedsZip64(value)) return static_cast<std::uint32_t>(value);
    Put64(extra, value);
    return kMarker32;
  };
  // The Zip64 extra lists, in this order, exactly the fields that are marked.
  const std::uint32_t uncompressed = field32(entry.UncompressedSize);
  const std::uint32_t compressed = field32(entry.CompressedSize);
  const std::uint32_t offset = field32(entry.Offset);
  const bool zip64 = entry.Zip64InLocalHeader || !extra.empty();
  Put32(out, kCentralHeaderSignature);
  Put16(out, kVersion20);  // made by: MS-DOS host, format version 2.0
  Put16(out, zip64 ? kVersionZip64 : kVersion20);
  Put16(out, kFlagUtf8);
  Put16(out, kMethodDeflated);
  Put32(out, entry.DosTime);
  Put32(out, entry.Crc32);
  Put32(out, compressed);
  Put32(out, uncompressed);
  Put16(out, static_cast<std::uint16_t>(entry.Name.size()));
  // The length includes the extra's id and length field: an entry where only the offset is marked
  // has 4 + 8 = 12.
  Put16(out, static_cast<std::uint16_t>(extra.empty() ? 0 : 4 + extra.size()));
  Put16(out, 0);  // comment length
  Put16(out, 0);  // disk number
  Put16(out, 0);  // internal attributes
  Put32(out, 0);  // external attributes
  Put32(out, offset);
  out += entry.Name;
  if (!extra.empty()) {
    Put16(out, kZip64ExtraId);
    Put16(out, static_cast<std::uint16_t>(extra.size()));
    out += extra;
  }
}

void TZipWriter::Close() {
  if (FClosed) return;
  // Set before writing, so that the destructor does not try again after a failed Close.
  FClosed = true;
  FOut.Seek(FEnd);
  std::string directory;
  for (const TWritten& entry : FEntries) {
    AppendCentralRecord(directory, entry);
    if (directory.size() >= kDirectoryFlushSize) {
      FOut.Write(directory.data(), directory.size());
      directory.clear();
    }
  }
  FOut.Write(directory.data(), directory.size());
  WriteEnd(FEnd, FOut.Position());
  // Remains of an abandoned entry may reach beyond the end records; they are cut off here.
  FOut.Truncate();
}

void TZipWriter::WriteEnd(std::uint64_t directoryStart, std::uint64_t directoryEnd) {
  const std::uint64_t count = FEntries.size();
  const std::uint64_t directorySize = directoryEnd - directoryStart;
  // A count of exactly 65535 equals the marker, so it needs Zip64 too.
  const bool countTooLarge = count >= kMarker16;
  const bool zip64 = countTooLarge || NeedsZip64(directorySize) || NeedsZip64(directoryStart);
  std::string records;
  if (zip64) {
    Put32(records, kZip64EndSignature);
    // The signature (4 bytes) and this field (8) are not counted.
    Put64(records, kZip64EndSize - 12);  // size of the rest of the record
    Put16(records, kVersion20);
    Put16(records, kVersionZip64);
    Put32(records, 0);  // this disk
    Put32(records, 0);  // disk with the central directory
    Put64(records, count);
    Put64(records, count);
    Put64(records, directorySize);
    Put64(records, directoryStart);
    Put32(records, kZip64LocatorSignature);
    Put32(records, 0);  // disk with the Zip64 end record
    // The Zip64 end record starts right where the directory ends.
    Put64(records, directoryEnd);
    Put32(records, 1);  // total number of disks
  }
  const auto count16 = static_cast<std::uint16_t>(countTooLarge ? kMarker16 : count);
  Put32(records, kEndSignature);
  Put16(records, 0);
  Put16(records, 0);
  Put16(records, count16);
  Put16(records, count16);
  Put32(records, NeedsZip64(directorySize) ? kMarker32 : static_cast<std::uint32_t>(directorySize));
  Put32(records,
        NeedsZip64(directoryStart) ? kMarker32 : static_cast<std::uint32_t>(directoryStart));
  Put16(records, 0);  // comment length
  FOut.Write(records.data(), records.size());
}

}  // namespace zip
