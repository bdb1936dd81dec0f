/*
 * Copies bytes to and from strings in memory, each stream advancing one position by the amount
 * copied; Write overwrites from there and grows the string only when it passes the end.
 */
#include "base/stream.h"

#include <algorithm>
#include <cstring>

#include "base/error.h"

void ReadExact(TReadStream& stream, void* buffer, std::size_t count) {
  auto* out = static_cast<unsigned char*>(buffer);
  while (count > 0) {
    const std::size_t got = stream.Read(out, count);
    if (got == 0) throw TError(kStreamReadError);
    out += got;
    count -= got;
  }
}

std::size_t TViewInputStream::Read(void* buffer, std::size_t count) {
  // Seek accepts a position past the end, where the unsigned subtraction below would wrap.
  if (position_ >= bytes_.size()) return 0;
  const auto available = static_cast<std::size_t>(bytes_.size() - position_);
  const std::size_t n = std::min(count, available);
  std::memcpy(buffer, bytes_.data() + position_, n);
  position_ += n;
  return n;
}

void TBufferOutputStream::Write(const void* buffer, std::size_t count) {
  if (count == 0) return;
  if (position_ + count > bytes_.size()) bytes_.resize(position_ + count);
  std::memcpy(bytes_.data() + position_, buffer, count);
  position_ += count;
}

void TBufferOutputStream::Seek(std::uint64_t position) {
  // The clamp to the end keeps Write from leaving a gap and lets Truncate only shrink.
  position_ = static_cast<std::size_t>(std::min<std::uint64_t>(position, bytes_.size()));
}

std::string TBufferOutputStream::TakeBytes() {
  std::string result = std::move(bytes_);
  // A moved-from string has unspecified contents, hence the explicit clear.
  bytes_.clear();
  position_ = 0;
  return result;
}
