#pragma once
// A minimal byte source: what the atomic file writer copies from, and what the transcript
// reader pulls lines out of. Kept free of any file or archive type, so that files, memory and
// decompressed archive entries can all feed the same writers.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace stream {

class InputStream {
public:
  virtual ~InputStream() = default;
  // Copies up to size bytes into buffer and returns how many it copied; 0 means the end.
  // A failure to read is a TError, never a short count.
  virtual std::size_t Read(void* buffer, std::size_t size) = 0;
};

// Reads from bytes that the caller keeps alive for the stream's lifetime.
class MemoryInputStream final : public InputStream {
public:
  explicit MemoryInputStream(std::string_view bytes) : bytes_(bytes) {}
  std::size_t Read(void* buffer, std::size_t size) override {
    const std::size_t n = std::min(size, bytes_.size() - pos_);
    if (n > 0) std::memcpy(buffer, bytes_.data() + pos_, n);
    pos_ += n;
    return n;
  }

private:
  std::string_view bytes_;
  std::size_t pos_ = 0;
};

}  // namespace stream
