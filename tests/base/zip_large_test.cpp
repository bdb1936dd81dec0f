// Entries beyond 4 GiB, for real. They take minutes, so they run only on request:
// MZ_LARGE_TESTS=1 build/host/tests/base/mz_zip_tests --gtest_filter='ZipLarge*'
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "base/stream.h"
#include "base/zip_read.h"
#include "base/zip_write.h"
#include "tests/base/zip_test_support.h"
#include "tests/support/test_helpers.h"

namespace {

// This is 4 295 090 753, just above the largest 32-bit value. The ull on the first factor makes
// the whole product 64 bits wide.
constexpr std::uint64_t kSize = 4ull * 1024 * 1024 * 1024 + 123457;

// Each byte depends on its position alone, so the data can be checked without keeping a copy. The
// shifted part breaks the 256-byte period: position 0 gives 0, position 8192 gives 1.
unsigned char PatternAt(std::uint64_t position) {
  return static_cast<unsigned char>((position ^ (position >> 13)) & 0xFF);
}

// Generates kSize bytes of a pattern but announces whatever size it is told, like a file
// that grows while it is read.
class TPatternStream : public TInputStream {
public:
  explicit TPatternStream(std::uint64_t AAnnounced) : FAnnounced(AAnnounced) {}
  std::size_t Read(void* buffer, std::size_t count) override {
    // The inner min keeps the subtraction from wrapping when Seek has moved past the end. The
    // result is then 0, the end of the stream.
    const auto n = static_cast<std::size_t>(
        std::min<std::uint64_t>(count, kSize - std::min(FPosition, kSize)));
    auto* out = static_cast<unsigned char*>(buffer);
    for (std::size_t i = 0; i < n; ++i) out[i] = PatternAt(FPosition + i);
    FPosition += n;
    return n;
  }
  void Seek(std::uint64_t position) override { FPosition = position; }
  std::uint64_t Position() const override { return FPosition; }
  std::uint64_t Size() const override { return FAnnounced; }

private:
  std::uint64_t FAnnounced;
  std::uint64_t FPosition = 0;
};

TEST(ZipLarge, EntryBeyond4GiB) {
  if (std::getenv("MZ_LARGE_TESTS") == nullptr) GTEST_SKIP() << "set MZ_LARGE_TESTS=1";
  struct Row {
    const char* name;
    std::uint64_t announced;
  };
  // The second row announces 1024 bytes but delivers kSize, and must give the same Zip64 records
  // as the first.
  for (const Row& row : {Row{"size announced", kSize}, Row{"grows past 4 GiB while read", 1024}}) {
    SCOPED_TRACE(row.name);
    TBufferOutputStream out;
    {
      zip::TZipWriter writer(out, ziptest::FixedTime);
      TPatternStream source(row.announced);
      writer.AddEntry("big.bin", source);
      writer.AddEntry("after.txt", "danach");
      writer.Close();
    }
    const ziptest::TRawArchive raw = ziptest::ParseRaw(out.Bytes());
    // Two bytes of id, two of length and two 8-byte sizes make 20.
    EXPECT_EQ(raw.Local[0].Extra.size(), 20u);
    EXPECT_EQ(raw.Local[0].VersionNeeded, 45);
    // The largest 32-bit value is the marker that the real size stands in the Zip64 extra field.
    EXPECT_EQ(raw.Central[0].UncompressedSize, 0xFFFFFFFFu);
    EXPECT_EQ(raw.Local[1].Extra, "");

    TViewInputStream archive(out.Bytes());
    const zip::TZipReader reader(archive);
    ASSERT_EQ(reader.Entries().at(0).UncompressedSize, kSize);
    const auto stream = reader.OpenEntry(0);
    std::vector<unsigned char> buffer(1024 * 1024);
    std::uint64_t position = 0;
    bool same = true;
    while (const std::size_t got = stream->Read(buffer.data(), buffer.size())) {
      // Samples every 4099th byte, 256 per full buffer, to save time. The odd step hits changing
      // places in the pattern.
      for (std::size_t i = 0; i < got; i += 4099)
        same = same && buffer[i] == PatternAt(position + i);
      position += got;
    }
    EXPECT_EQ(position, kSize);
    EXPECT_TRUE(same);
    EXPECT_EQ(reader.ReadEntry(1), "danach");

    // Without these tools the checks above still count, and only this part is left out.
    if (ziptest::HaveTools({"unzip", "python3"})) {
      testsupport::TempDir temp;
      const std::filesystem::path file = temp.Path() / "large.zip";
      testsupport::WriteAll(file, out.Bytes());
      const ziptest::TRun unzip = ziptest::RunCommand("unzip -t -q '" + file.string() + "'");
      EXPECT_EQ(unzip.exitCode, 0) << unzip.output;
      const ziptest::TRun python = ziptest::RunCommand(
          "python3 -c \"import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); "
          "assert z.testzip() is None; print(z.getinfo('big.bin').file_size)\" '" +
          file.string() + "'");
      EXPECT_EQ(python.output, std::to_string(kSize) + "\n");
    }
  }
}

}  // namespace
