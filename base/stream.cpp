/*
 * Copies bytes between caller buffers and in-memory strings, advancing a position by the amount
 * copied.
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
  // Seek may have gone past the end, where the subtraction below would wrap.
  if (FPosition >= FBytes.size()) return 0;
  const auto available = static_cast<std::size_t>(FBytes.size() - FPosition);
  const std::size_t n = std::min(count, available);
  std::memcpy(buffer, FBytes.data() + FPosition, n);
  FPosition += n;
  return n;
}

void TBufferOutputStream::Write(const void* buffer, std::size_t count) {
  if (count == 0) return;
  // With 10 bytes held, 4 written at position 8 grow them to 12; at position 2 they overwrite in
  // place.
  if (FPosition + count > FBytes.size()) FBytes.resize(FPosition + count);
  std::memcpy(FBytes.data() + FPosition, buffer, count);
  FPosition += count;
}

void TBufferOutputStream::Seek(std::uint64_t position) {
  // Clamped so that a later Write leaves no gap and Truncate never lengthens the data.
  FPosition = static_cast<std::size_t>(std::min<std::uint64_t>(position, FBytes.size()));
}

std::string TBufferOutputStream::TakeBytes() {
  std::string result = std::move(FBytes);
  // A moved-from string's content is unspecified, hence the explicit clear.
  FBytes.clear();
  FPosition = 0;
  return result;
}
