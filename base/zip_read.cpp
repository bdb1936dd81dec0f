#include "base/zip_read.h"

#include <algorithm>

#include "base/error.h"
#include "base/text.h"
#include "base/zip_cp437.h"
#include "base/zip_format.h"

namespace zip {
namespace {

using namespace format;

constexpr std::size_t kDirectoryChunk = 256 * 1024;

[[noreturn]] void Damaged() { throw TError(kReadError); }

// Hands out the central directory record by record, reading it in chunks so that memory
// follows what is actually there, not what a damaged end record claims.
class TDirectoryReader {
public:
  TDirectoryReader(TInputStream& ASource, std::uint64_t AOffset, std::uint64_t ASize)
      : FSource(ASource), FNext(AOffset), FLeft(ASize) {}

  // The next count bytes; valid until the next call. Running past the directory's recorded
  // size means the directory is damaged.
  const unsigned char* Take(std::size_t count) {
    if (FEnd - FPos < count) Refill(count);
    const unsigned char* result = FBuffer.data() + FPos;
    FPos += count;
    return result;
  }

private:
  void Refill(std::size_t count) {
    const std::size_t kept = FEnd - FPos;
    if (FLeft < count - kept) Damaged();
    std::copy(FBuffer.begin() + static_cast<std::ptrdiff_t>(FPos),
              FBuffer.begin() + static_cast<std::ptrdiff_t>(FEnd), FBuffer.begin());
    const auto wanted = static_cast<std::size_t>(
        std::min<std::uint64_t>(FLeft, std::max(count, kDirectoryChunk) - kept));
    if (FBuffer.size() < kept + wanted) FBuffer.resize(kept + wanted);
    FSource.Seek(FNext);
    ReadExact(FSource, FBuffer.data() + kept, wanted);
    FNext += wanted;
    FLeft -= wanted;
    FPos = 0;
    FEnd = kept + wanted;
  }

  TInputStream& FSource;
  std::uint64_t FNext;
  std::uint64_t FLeft;
  std::vector<unsigned char> FBuffer;
  std::size_t FPos = 0;
  std::size_t FEnd = 0;
};

struct TEndRecord {
  std::uint64_t Count = 0;
  std::uint64_t DirectorySize = 0;
  std::uint64_t DirectoryOffset = 0;
  // Where the directory must end: at the Zip64 end record or at the plain one.
  std::uint64_t DirectoryLimit = 0;
};

std::string ReadAt(TInputStream& source, std::uint64_t offset, std::size_t count) {
  std::string bytes(count, '\0');
  source.Seek(offset);
  ReadExact(source, bytes.data(), count);
  return bytes;
}

const unsigned char* Bytes(const std::string& s) {
  return reinterpret_cast<const unsigned char*>(s.data());
}

// The end record is the last thing in the file but for a comment of up to 64 KiB, so it is
// searched backwards from the end. A candidate whose comment would run past the end is
// a chance match inside the comment or the data.
std::uint64_t FindEndRecord(TInputStream& source, std::uint64_t fileSize) {
  const auto tailSize =
      static_cast<std::size_t>(std::min<std::uint64_t>(fileSize, kEndSize + kMaxCommentSize));
  const std::uint64_t tailStart = fileSize - tailSize;
  const std::string tail = ReadAt(source, tailStart, tailSize);
  const unsigned char* p = Bytes(tail);
  for (std::size_t pos = tailSize - kEndSize + 1; pos-- > 0;) {
    if (Get32(p + pos) == kEndSignature && pos + kEndSize + Get16(p + pos + 20) <= tailSize) {
      return tailStart + pos;
    }
  }
  Damaged();
}

TEndRecord ReadEndRecords(TInputStream& source) {
  const std::uint64_t fileSize = source.Size();
  if (fileSize < kEndSize) throw TError(kStreamReadError);
  const std::uint64_t endPos = FindEndRecord(source, fileSize);
  const std::string end = ReadAt(source, endPos, kEndSize);
  TEndRecord record;
  record.Count = Get16(Bytes(end) + 10);
  record.DirectorySize = Get32(Bytes(end) + 12);
  record.DirectoryOffset = Get32(Bytes(end) + 16);
  record.DirectoryLimit = endPos;
  if (endPos < kZip64LocatorSize) return record;
  const std::string locator = ReadAt(source, endPos - kZip64LocatorSize, kZip64LocatorSize);
  if (Get32(Bytes(locator)) != kZip64LocatorSignature) return record;
  const std::uint64_t zip64EndPos = Get64(Bytes(locator) + 8);
  if (endPos < kZip64LocatorSize + kZip64EndSize ||
      zip64EndPos > endPos - kZip64LocatorSize - kZip64EndSize) {
    Damaged();
  }
  const std::string zip64End = ReadAt(source, zip64EndPos, kZip64EndSize);
  if (Get32(Bytes(zip64End)) != kZip64EndSignature) Damaged();
  record.Count = Get64(Bytes(zip64End) + 32);
  record.DirectorySize = Get64(Bytes(zip64End) + 40);
  record.DirectoryOffset = Get64(Bytes(zip64End) + 48);
  record.DirectoryLimit = zip64EndPos;
  return record;
}

// Replaces the marked 32-bit fields by the values of the Zip64 extra field, which lists
// exactly the marked ones in this order.
void ApplyZip64Extra(TEntry& entry, const unsigned char* extra, std::size_t size) {
  for (std::size_t pos = 0; pos + 4 <= size;) {
    const std::uint16_t id = Get16(extra + pos);
    const std::size_t length = Get16(extra + pos + 2);
    const unsigned char* data = extra + pos + 4;
    if (pos + 4 + length > size) return;
    if (id == kZip64ExtraId) {
      std::size_t at = 0;
      for (std::uint64_t* field :
           {&entry.UncompressedSize, &entry.CompressedSize, &entry.LocalHeaderOffset}) {
        if (*field != kMarker32 || at + 8 > length) continue;
        *field = Get64(data + at);
        at += 8;
      }
      return;
    }
    pos += 4 + length;
  }
}

// A local header as far as the checks need it.
struct TLocalHeader {
  std::uint16_t Flags = 0;
  std::uint16_t Method = 0;
  std::uint32_t CompressedSize = 0;
  std::uint32_t UncompressedSize = 0;
  std::string Name;  // as stored
  std::string Extra;
  std::uint64_t DataOffset = 0;
};

// Reads local headers in ascending order through a window of the archive, so that an archive
// of many small entries costs a few reads, not two per entry.
class TLocalHeaderReader {
public:
  TLocalHeaderReader(TInputStream& ASource, std::uint64_t AEnd) : FSource(ASource), FEnd(AEnd) {}

  TLocalHeader Read(std::uint64_t offset) {
    const unsigned char* h = Bytes(offset, kLocalHeaderSize);
    if (Get32(h) != kLocalHeaderSignature) throw TError(kLocalHeaderError);
    TLocalHeader header;
    header.Flags = Get16(h + 6);
    header.Method = Get16(h + 8);
    header.CompressedSize = Get32(h + 18);
    header.UncompressedSize = Get32(h + 22);
    const std::size_t nameSize = Get16(h + 26);
    const std::size_t extraSize = Get16(h + 28);
    const auto* rest =
        reinterpret_cast<const char*>(Bytes(offset + kLocalHeaderSize, nameSize + extraSize));
    header.Name.assign(rest, nameSize);
    header.Extra.assign(rest + nameSize, extraSize);
    header.DataOffset = offset + kLocalHeaderSize + nameSize + extraSize;
    return header;
  }

private:
  static constexpr std::size_t kWindow = 64 * 1024;

  // count bytes at offset, all of them before the directory; valid until the next call.
  const unsigned char* Bytes(std::uint64_t offset, std::size_t count) {
    if (offset > FEnd || count > FEnd - offset) Damaged();
    if (offset < FStart || offset + count > FStart + FWindow.size()) {
      const auto size = static_cast<std::size_t>(
          std::min<std::uint64_t>(FEnd - offset, std::max(count, kWindow)));
      FWindow.resize(size);
      FSource.Seek(offset);
      ReadExact(FSource, FWindow.data(), size);
      FStart = offset;
    }
    return FWindow.data() + (offset - FStart);
  }

  TInputStream& FSource;
  std::uint64_t FEnd;
  std::vector<unsigned char> FWindow;
  std::uint64_t FStart = 0;
};

// The sizes of a local header that says they are in its Zip64 extra field.
bool LocalZip64Sizes(const std::string& extra, std::uint64_t& uncompressed,
                     std::uint64_t& compressed) {
  const auto* p = reinterpret_cast<const unsigned char*>(extra.data());
  for (std::size_t pos = 0; pos + 4 <= extra.size();) {
    const std::size_t length = Get16(p + pos + 2);
    if (pos + 4 + length > extra.size()) return false;
    if (Get16(p + pos) == kZip64ExtraId) {
      if (length < 16) return false;
      uncompressed = Get64(p + pos + 4);
      compressed = Get64(p + pos + 12);
      return true;
    }
    pos += 4 + length;
  }
  return false;
}

// Name and method must repeat the central record. Sizes must too, except where the format
// lets a local header leave them open: zero with a data descriptor (bit 3) following the
// data (writers into a pipe fill in what they know, so each size on its own), and the Zip64
// marker without the extra field to resolve it.
bool LocalHeaderAgrees(const TLocalHeader& local, const TEntry& entry, const std::string& rawName) {
  if (local.Name != rawName || local.Method != entry.Method) return false;
  std::uint64_t uncompressed = local.UncompressedSize;
  std::uint64_t compressed = local.CompressedSize;
  if ((compressed == kMarker32 || uncompressed == kMarker32) &&
      !LocalZip64Sizes(local.Extra, uncompressed, compressed)) {
    return true;
  }
  const bool descriptor = (local.Flags & kFlagDataDescriptor) != 0;
  const auto agrees = [descriptor](std::uint64_t value, std::uint64_t recorded) {
    return value == recorded || (descriptor && value == 0);
  };
  return agrees(uncompressed, entry.UncompressedSize) && agrees(compressed, entry.CompressedSize);
}

}  // namespace

TZipReader::TZipReader(TInputStream& ASource, TNameDecoder ADecodeName)
    : FSource(ASource),
      FDecodeName(ADecodeName ? std::move(ADecodeName) : TNameDecoder(Cp437ToUtf8)) {
  const TEndRecord end = ReadEndRecords(FSource);
  if (end.DirectoryOffset > end.DirectoryLimit ||
      end.DirectorySize > end.DirectoryLimit - end.DirectoryOffset) {
    Damaged();
  }
  // Every record takes at least its fixed part: a count beyond that is a lie, and believing
  // it would reserve memory for nothing.
  if (end.Count > end.DirectorySize / kCentralHeaderSize) Damaged();
  const std::vector<std::string> rawNames =
      ReadDirectory(end.DirectoryOffset, end.DirectorySize, end.Count);
  CheckLocalHeaders(rawNames, end.DirectoryOffset);
}

std::vector<std::string> TZipReader::ReadDirectory(std::uint64_t offset, std::uint64_t size,
                                                   std::uint64_t count) {
  TDirectoryReader reader(FSource, offset, size);
  FEntries.reserve(static_cast<std::size_t>(count));
  std::vector<std::string> rawNames;
  rawNames.reserve(static_cast<std::size_t>(count));
  for (std::uint64_t i = 0; i < count; ++i) {
    const unsigned char* h = reader.Take(kCentralHeaderSize);
    if (Get32(h) != kCentralHeaderSignature) throw TError(kCentralHeaderError);
    TEntry entry;
    entry.Flags = Get16(h + 8);
    entry.Method = Get16(h + 10);
    entry.DosTime = (static_cast<std::uint32_t>(Get16(h + 14)) << 16) | Get16(h + 12);
    entry.Crc32 = Get32(h + 16);
    entry.CompressedSize = Get32(h + 20);
    entry.UncompressedSize = Get32(h + 24);
    const std::size_t nameSize = Get16(h + 28);
    const std::size_t extraSize = Get16(h + 30);
    const std::size_t commentSize = Get16(h + 32);
    entry.LocalHeaderOffset = Get32(h + 42);
    const unsigned char* rest = reader.Take(nameSize + extraSize + commentSize);
    ApplyZip64Extra(entry, rest + nameSize, extraSize);
    // The entry's local header and data lie before the central directory.
    if (entry.LocalHeaderOffset > offset || offset - entry.LocalHeaderOffset < kLocalHeaderSize ||
        entry.CompressedSize > offset - entry.LocalHeaderOffset - kLocalHeaderSize) {
      Damaged();
    }
    const std::string_view rawName(reinterpret_cast<const char*>(rest), nameSize);
    entry.Name = (entry.Flags & kFlagUtf8) != 0 ? std::string(rawName) : FDecodeName(rawName);
    FEntries.push_back(std::move(entry));
    rawNames.emplace_back(rawName);
  }
  return rawNames;
}

void TZipReader::CheckLocalHeaders(const std::vector<std::string>& rawNames,
                                   std::uint64_t directoryOffset) {
  std::vector<std::size_t> order(FEntries.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return FEntries[a].LocalHeaderOffset < FEntries[b].LocalHeaderOffset;
  });
  TLocalHeaderReader headers(FSource, directoryOffset);
  for (std::size_t k = 0; k < order.size(); ++k) {
    TEntry& entry = FEntries[order[k]];
    const TLocalHeader local = headers.Read(entry.LocalHeaderOffset);
    if (!LocalHeaderAgrees(local, entry, rawNames[order[k]]))
      throw TError(LocalHeaderMismatchText(entry.Name));
    entry.DataOffset = local.DataOffset;
    // The data must end before the next local header, and the last before the directory.
    const std::uint64_t limit =
        k + 1 < order.size() ? FEntries[order[k + 1]].LocalHeaderOffset : directoryOffset;
    if (entry.DataOffset > limit || entry.CompressedSize > limit - entry.DataOffset) {
      if (k + 1 == order.size()) Damaged();
      throw TError(OverlapErrorText(entry.Name, FEntries[order[k + 1]].Name));
    }
  }
}

std::string OverlapErrorText(std::string_view first, std::string_view second) {
  return text::Format("Die Daten der Einträge „%s“ und „%s“ überlappen sich.",
                      {text::Visible(first), text::Visible(second)});
}

std::string LocalHeaderMismatchText(std::string_view name) {
  return text::Format(
      "Der lokale Zip-Header des Eintrags „%s“ passt nicht zum zentralen Verzeichnis.",
      {text::Visible(name)});
}

std::uint64_t StoredShare(std::uint64_t storedSize, std::uint64_t size, std::uint64_t done) {
  if (size == 0 || done >= size) return storedSize;
  // In long double: the product of two sizes beyond 4 GiB overflows 64 bits.
  const long double share = static_cast<long double>(storedSize) * static_cast<long double>(done) /
                            static_cast<long double>(size);
  return std::min(storedSize, static_cast<std::uint64_t>(share));
}

}  // namespace zip
