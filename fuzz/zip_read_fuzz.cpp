// Opens an archive from arbitrary bytes and reads every entry to its end, whole and as a
// stream. Only TError may come out, and no entry may yield more than its recorded size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/stream.h"
#include "base/zip_read.h"

namespace {

// Larger entries are read as a stream only, and only this far: enough to reach every
// code path without spending the run on one bomb.
constexpr std::uint64_t kWholeReadLimit = 1 << 20;
constexpr std::uint64_t kStreamLimit = 16 << 20;

void ReadEntry(const zip::TZipReader& reader, std::size_t index) {
  const zip::TEntry& entry = reader.Entries()[index];
  if (entry.UncompressedSize <= kWholeReadLimit) {
    try {
      if (reader.ReadEntry(index).size() != entry.UncompressedSize) std::abort();
    } catch (const TError&) {
    }
  }
  try {
    const auto stream = reader.OpenEntry(index);
    std::vector<char> buffer(64 * 1024);
    std::uint64_t total = 0;
    while (const std::size_t got = stream->Read(buffer.data(), buffer.size())) {
      total += got;
      if (total > entry.UncompressedSize) std::abort();
      if (total >= kStreamLimit) break;
    }
  } catch (const TError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TViewInputStream source(std::string_view(reinterpret_cast<const char*>(data), size));
  try {
    const zip::TZipReader reader(source);
    for (std::size_t i = 0; i < reader.Entries().size(); ++i) ReadEntry(reader, i);
  } catch (const TError&) {
  }
  return 0;
}
