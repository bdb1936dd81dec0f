#include "base/zip_read.h"

#include <algorithm>

#include "base/error.h"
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
  TDirectoryReader(TInputStream& source, std::uint64_t offset, std::uint64_t size)
      : source_(source), next_(offset), left_(size) {}

  // The next count bytes; valid until the next call. Running past the directory's recorded
  // size means the directory is damaged.
  const unsigned char* Take(std::size_t count) {
    if (end_ - pos_ < count) Refill(count);
    const unsigned char* result = buffer_.data() + pos_;
    pos_ += count;
    return result;
  }

private:
  void Refill(std::size_t count) {
    const std::size_t kept = end_ - pos_;
    if (left_ < count - kept) Damaged();
    std::copy(buffer_.begin() + static_cast<std::ptrdiff_t>(pos_),
              buffer_.begin() + static_cast<std::ptrdiff_t>(end_), buffer_.begin());
    const auto wanted = static_cast<std::size_t>(
        std::min<std::uint64_t>(left_, std::max(count, kDirectoryChunk) - kept));
    if (buffer_.size() < kept + wanted) buffer_.resize(kept + wanted);
    source_.Seek(next_);
    ReadExact(source_, buffer_.data() + kept, wanted);
    next_ += wanted;
    left_ -= wanted;
    pos_ = 0;
    end_ = kept + wanted;
  }

  TInputStream& source_;
  std::uint64_t next_;
  std::uint64_t left_;
  std::vector<unsigned char> buffer_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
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
  const auto tailSize = static_cast<std::size_t>(
      std::min<std::uint64_t>(fileSize, kEndSize + kMaxCommentSize));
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

}  // namespace

TZipReader::TZipReader(TInputStream& source, TNameDecoder decodeName)
    : source_(source), decodeName_(decodeName ? std::move(decodeName) : TNameDecoder(Cp437ToUtf8)) {
  const TEndRecord end = ReadEndRecords(source_);
  if (end.DirectoryOffset > end.DirectoryLimit ||
      end.DirectorySize > end.DirectoryLimit - end.DirectoryOffset) {
    Damaged();
  }
  // Every record takes at least its fixed part: a count beyond that is a lie, and believing
  // it would reserve memory for nothing.
  if (end.Count > end.DirectorySize / kCentralHeaderSize) Damaged();
  ReadDirectory(end.DirectoryOffset, end.DirectorySize, end.Count);
}

void TZipReader::ReadDirectory(std::uint64_t offset, std::uint64_t size, std::uint64_t count) {
  TDirectoryReader reader(source_, offset, size);
  entries_.reserve(static_cast<std::size_t>(count));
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
    if (entry.LocalHeaderOffset > offset ||
        offset - entry.LocalHeaderOffset < kLocalHeaderSize ||
        entry.CompressedSize > offset - entry.LocalHeaderOffset - kLocalHeaderSize) {
      Damaged();
    }
    const std::string_view rawName(reinterpret_cast<const char*>(rest), nameSize);
    entry.Name = (entry.Flags & kFlagUtf8) != 0 ? std::string(rawName) : decodeName_(rawName);
    entries_.push_back(std::move(entry));
  }
}

}  // namespace zip
