// The two-thread block deflater: its output is one raw deflate stream that zlib inflates to
// the input, for lengths around the block and pair boundaries, with back references across
// blocks, and compresses as well as one stream to within a few dozen bytes per block.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>

#include "base/stream.h"
#include "base/zip_block_deflate.h"
#include "tests/base/zip_test_support.h"

namespace {

constexpr std::size_t kBlock = zip::TBlockDeflater::kBlockSize;

std::string RawInflate(const std::string& deflated, std::size_t expectedSize) {
  z_stream z{};
  EXPECT_EQ(inflateInit2(&z, -15), Z_OK);
  std::string out(expectedSize + 1, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(deflated.data()));
  z.avail_in = static_cast<uInt>(deflated.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int status = inflate(&z, Z_FINISH);
  EXPECT_EQ(status, Z_STREAM_END) << "the stream must end with its final block";
  EXPECT_EQ(z.avail_in, 0u) << "nothing may follow the final block";
  out.resize(out.size() - z.avail_out);
  inflateEnd(&z);
  return out;
}

std::size_t OneStreamSize(const std::string& data) {
  z_stream z{};
  deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, data.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  const std::size_t size = out.size() - z.avail_out;
  deflateEnd(&z);
  return size;
}

// Gives at most a few bytes per Read, as a pipe may.
class TTrickleStream : public TReadStream {
public:
  explicit TTrickleStream(std::string_view bytes) : view_(bytes) {}
  std::size_t Read(void* buffer, std::size_t count) override {
    return view_.Read(buffer, std::min<std::size_t>(count, 4099));
  }

private:
  TViewInputStream view_;
};

// Text whose later parts repeat earlier ones from just before each block boundary, so that
// only a right dictionary gives the right bytes back.
std::string RepeatsAcrossBlocks(std::size_t size) {
  std::string s = ziptest::Incompressible(size, 21);
  for (std::size_t boundary = kBlock; boundary < size; boundary += kBlock) {
    const std::size_t n = std::min<std::size_t>(5000, size - boundary);
    s.replace(boundary, n, s.substr(boundary - 20000, n));
  }
  return s;
}

TEST(ZipBlockDeflate, InflatesToTheInput) {
  struct Row {
    const char* name;
    std::string data;
    bool trickle;
  };
  const Row rows[] = {
      {"empty", "", false},
      {"shorter than a block", ziptest::Compressible(1000), false},
      {"one block", ziptest::Compressible(kBlock), false},
      {"one block and a byte", ziptest::Compressible(kBlock + 1), false},
      {"a pair less a byte", ziptest::Incompressible(2 * kBlock - 1), false},
      {"a pair", ziptest::Compressible(2 * kBlock), false},
      {"a pair and a byte", ziptest::Compressible(2 * kBlock + 1), false},
      {"two pairs", ziptest::Incompressible(4 * kBlock, 3), false},
      {"repeats across blocks", RepeatsAcrossBlocks(5 * kBlock + 77), false},
      {"zeros", std::string(3 * kBlock + 5, '\0'), false},
      {"short reads", RepeatsAcrossBlocks(3 * kBlock + 11), true},
  };
  zip::TBlockDeflater deflater;
  for (const auto& row : rows) {
    TViewInputStream whole(row.data);
    TTrickleStream trickle(row.data);
    TBufferOutputStream out;
    const auto result = deflater.Deflate(row.trickle ? static_cast<TReadStream&>(trickle) : whole, out);
    EXPECT_EQ(result.UncompressedSize, row.data.size()) << row.name;
    EXPECT_EQ(result.CompressedSize, out.Bytes().size()) << row.name;
    EXPECT_EQ(result.Crc32, crc32(0, reinterpret_cast<const Bytef*>(row.data.data()),
                                  static_cast<uInt>(row.data.size())))
        << row.name;
    EXPECT_TRUE(RawInflate(out.Bytes(), row.data.size()) == row.data) << row.name;
    const std::size_t blocks = row.data.size() / kBlock + 1;
    EXPECT_LE(out.Bytes().size(), OneStreamSize(row.data) + 64 * blocks) << row.name;
  }
}

}  // namespace
