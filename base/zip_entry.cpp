// Reading one entry: its local header, its compressed bytes and their decompression.
#include <zlib.h>

#include <algorithm>
#include <mutex>

#include "base/error.h"
#include "base/zip_format.h"
#include "base/zip_inflate64.h"
#include "base/zip_read.h"

namespace zip {
namespace {

using namespace format;

constexpr std::size_t kInputChunk = 64 * 1024;
constexpr std::size_t kReadChunk = 256 * 1024;
// Deflate cannot expand more than about 1032 to 1; for the first allocation of a whole entry
// the recorded size is believed only as far as the compressed size makes it possible.
constexpr std::uint64_t kMaxDeflateRatio = 1032;

[[noreturn]] void Damaged() { throw TError(kReadError); }

// An entry's compressed bytes, read from the archive up to their recorded end and no further.
// The source is positioned before every read, under the lock that every entry stream of the
// archive takes for it, so that other readers may move it in between, also on other threads.
class TCompressedInput {
public:
  TCompressedInput(TInputStream& ASource, std::mutex& ASourceLock, std::uint64_t AStart,
                   std::uint64_t ASize)
      : FSource(ASource), FSourceLock(ASourceLock), FStart(AStart), FSize(ASize) {}

  // Up to count bytes; 0 at the recorded end. An archive that ends first is a read error.
  std::size_t Read(unsigned char* buffer, std::size_t count) {
    const std::uint64_t left = FSize - FConsumed;
    if (left == 0) return 0;
    const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(count, left));
    std::size_t got = 0;
    {
      const std::lock_guard lock(FSourceLock);
      FSource.Seek(FStart + FConsumed);
      got = FSource.Read(buffer, wanted);
    }
    if (got == 0) throw TError(kStreamReadError);
    FConsumed += got;
    return got;
  }

  void Restart() { FConsumed = 0; }

private:
  TInputStream& FSource;
  std::mutex& FSourceLock;
  std::uint64_t FStart;
  std::uint64_t FSize;
  std::uint64_t FConsumed = 0;
};

// Turns compressed bytes into content. Read fills the whole buffer unless the compressed
// stream ends; it returns 0 only at that end and raises "Stream-Lesefehler" when the
// compressed bytes run out before it.
class TDecoder {
public:
  explicit TDecoder(TCompressedInput AInput) : FInput(AInput) {}
  virtual ~TDecoder() = default;
  virtual std::size_t Read(unsigned char* out, std::size_t count) = 0;
  virtual void Restart() { FInput.Restart(); }

protected:
  TCompressedInput FInput;
};

class TStoredDecoder : public TDecoder {
public:
  using TDecoder::TDecoder;
  std::size_t Read(unsigned char* out, std::size_t count) override {
    std::size_t n = 0;
    while (n < count) {
      const std::size_t got = FInput.Read(out + n, count - n);
      if (got == 0) break;
      n += got;
    }
    return n;
  }
};

class TDeflateDecoder : public TDecoder {
public:
  // Small entries get a small input buffer: archives of many tiny files are common.
  TDeflateDecoder(TCompressedInput AInput, std::uint64_t ACompressedSize)
      : TDecoder(AInput),
        FIn(static_cast<std::size_t>(std::clamp<std::uint64_t>(ACompressedSize, 1, kInputChunk))) {
    if (inflateInit2(&FStream, -15) != Z_OK) throw std::bad_alloc();
  }
  ~TDeflateDecoder() override { inflateEnd(&FStream); }
  TDeflateDecoder(const TDeflateDecoder&) = delete;
  TDeflateDecoder& operator=(const TDeflateDecoder&) = delete;

  // An empty input buffer does not mean that inflate needs more: a call that filled the output
  // can leave decoded bytes inside inflate after it took the last input byte. So the stream
  // ends at inflate's own end mark, and running out of input is an error only when inflate
  // could make no progress without more.
  std::size_t Read(unsigned char* out, std::size_t count) override {
    std::size_t n = 0;
    while (n < count && !FEnded) {
      if (FStream.avail_in == 0 && !FInputUsedUp) {
        const std::size_t got = FInput.Read(FIn.data(), FIn.size());
        FInputUsedUp = got == 0;
        FStream.next_in = FIn.data();
        FStream.avail_in = static_cast<uInt>(got);
      }
      const auto room = static_cast<uInt>(std::min<std::size_t>(count - n, kReadChunk));
      FStream.next_out = out + n;
      FStream.avail_out = room;
      const int status = inflate(&FStream, Z_NO_FLUSH);
      const uInt produced = room - FStream.avail_out;
      n += produced;
      if (status == Z_STREAM_END) {
        FEnded = true;
      } else if (status == Z_MEM_ERROR) {
        throw std::bad_alloc();
      } else if (status == Z_BUF_ERROR && produced == 0 && FInputUsedUp) {
        throw TError(kStreamReadError);
      } else if (status != Z_OK && status != Z_BUF_ERROR) {
        Damaged();
      }
    }
    return n;
  }

  void Restart() override {
    TDecoder::Restart();
    inflateReset(&FStream);
    FStream.avail_in = 0;
    FEnded = false;
    FInputUsedUp = false;
  }

private:
  z_stream FStream{};
  std::vector<unsigned char> FIn;
  bool FEnded = false;
  bool FInputUsedUp = false;
};

class TDeflate64Decoder : public TDecoder {
public:
  explicit TDeflate64Decoder(TCompressedInput AInput)
      : TDecoder(AInput), FInflater([this](unsigned char* buffer, std::size_t count) {
          return FInput.Read(buffer, count);
        }) {}
  TDeflate64Decoder(const TDeflate64Decoder&) = delete;
  TDeflate64Decoder& operator=(const TDeflate64Decoder&) = delete;

  std::size_t Read(unsigned char* out, std::size_t count) override {
    return FInflater.Read(out, count);
  }

  void Restart() override {
    TDecoder::Restart();
    FInflater.Reset();
  }

private:
  TInflater64 FInflater;
};

class TEntryStream : public TInputStream {
public:
  TEntryStream(const TEntry& AEntry, std::unique_ptr<TDecoder> ADecoder)
      : FSize(AEntry.UncompressedSize), FCrc32(AEntry.Crc32), FDecoder(std::move(ADecoder)) {}

  std::size_t Read(void* buffer, std::size_t count) override {
    if (FFinished) return 0;
    auto* out = static_cast<unsigned char*>(buffer);
    const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(count, FSize - FProduced));
    const std::size_t got = wanted > 0 ? FDecoder->Read(out, wanted) : 0;
    // The compressed data ended before the recorded size.
    if (got < wanted) throw TError(kStreamReadError);
    for (std::size_t done = 0; done < got;) {
      const auto part = static_cast<uInt>(std::min<std::size_t>(got - done, 1u << 30));
      FCrc = crc32(FCrc, out + done, part);
      done += part;
    }
    FProduced += got;
    if (FProduced == FSize) Finish();
    return got;
  }

  void Seek(std::uint64_t position) override {
    if (position < FProduced) {
      FDecoder->Restart();
      FProduced = 0;
      FCrc = crc32(0, nullptr, 0);
      FFinished = false;
    }
    std::vector<unsigned char> scratch(kInputChunk);
    while (FProduced < position && !FFinished) {
      const auto step =
          static_cast<std::size_t>(std::min<std::uint64_t>(position - FProduced, scratch.size()));
      Read(scratch.data(), step);
    }
  }

  std::uint64_t Position() const override { return FProduced; }
  std::uint64_t Size() const override { return FSize; }

private:
  // All recorded bytes are out: the compressed stream must end here and the CRC-32 match.
  void Finish() {
    unsigned char extra = 0;
    if (FDecoder->Read(&extra, 1) != 0) Damaged();
    if (FCrc != FCrc32) Damaged();
    FFinished = true;
  }

  std::uint64_t FSize;
  std::uint32_t FCrc32;
  std::unique_ptr<TDecoder> FDecoder;
  std::uint64_t FProduced = 0;
  uLong FCrc = crc32(0, nullptr, 0);
  bool FFinished = false;
};

}  // namespace

std::unique_ptr<TInputStream> TZipReader::OpenEntry(std::size_t index) const {
  const TEntry& entry = FEntries.at(index);
  if ((entry.Flags & kFlagEncrypted) != 0) Damaged();
  // The local header was checked when the archive was opened.
  const TCompressedInput input(FSource, FSourceLock, entry.DataOffset, entry.CompressedSize);
  std::unique_ptr<TDecoder> decoder;
  switch (entry.Method) {
    case kMethodStored:
      decoder = std::make_unique<TStoredDecoder>(input);
      break;
    case kMethodDeflated:
      decoder = std::make_unique<TDeflateDecoder>(input, entry.CompressedSize);
      break;
    case kMethodDeflate64:
      decoder = std::make_unique<TDeflate64Decoder>(input);
      break;
    default:
      Damaged();
  }
  return std::make_unique<TEntryStream>(entry, std::move(decoder));
}

std::string TZipReader::ReadEntry(std::size_t index) const {
  const TEntry& entry = FEntries.at(index);
  const std::unique_ptr<TInputStream> stream = OpenEntry(index);
  std::string content;
  const std::uint64_t plausible =
      entry.CompressedSize > (UINT64_MAX - kInputChunk) / kMaxDeflateRatio
          ? entry.UncompressedSize
          : entry.CompressedSize * kMaxDeflateRatio + kInputChunk;
  content.reserve(static_cast<std::size_t>(std::min(entry.UncompressedSize, plausible)));
  // The stream gives exactly what is asked for up to the recorded size, or raises; the read
  // that reaches the size (an empty one for an empty entry) makes its final checks.
  do {
    const std::size_t done = content.size();
    const auto step = static_cast<std::size_t>(
        std::min<std::uint64_t>(kReadChunk, entry.UncompressedSize - done));
    content.resize(done + step);
    stream->Read(content.data() + done, step);
  } while (content.size() < entry.UncompressedSize);
  return content;
}

}  // namespace zip
