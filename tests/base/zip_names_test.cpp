// Entry names: UTF-8 where the entry declares it, code page 437 or the caller's decoder
// where it does not; separators stay as stored.
#include <gtest/gtest.h>

#include "base/stream.h"
#include "base/zip_cp437.h"
#include "base/zip_read.h"
#include "tests/base/zip_test_support.h"

namespace {

// Clears the UTF-8 flag of every central record, as in an archive of an old DOS tool.
std::string WithoutUtf8Flag(std::string archive) {
  const std::size_t end = archive.size() - 22;
  std::size_t pos = ziptest::Get32(archive, end + 16);
  for (int i = ziptest::Get16(archive, end + 10); i > 0; --i) {
    ziptest::Put16(archive, pos + 8, 0);
    pos += 46 + ziptest::Get16(archive, pos + 28) + ziptest::Get16(archive, pos + 30);
  }
  return archive;
}

TEST(ZipNames, Cp437) {
  struct Row {
    const char* name;
    std::string bytes;
    std::string utf8;
  };
  const Row rows[] = {
      {"ASCII unchanged", "projects/a-b_c.jsonl", "projects/a-b_c.jsonl"},
      {"German letters", "\x81\x84\x94\x8E\x99\x9A\xE1", "üäöÄÖÜß"},
      {"box drawing and Greek", "\xC9\xCD\xBB\xE0\xE3", "╔═╗απ"},
      {"last byte", "\xFF", "\xC2\xA0"},
  };
  for (const Row& row : rows) EXPECT_EQ(zip::Cp437ToUtf8(row.bytes), row.utf8) << row.name;
}

TEST(ZipNames, FlagDecidesHowNamesAreDecoded) {
  const std::string raw =
      "Gr\x81\xE1"
      "e\\ü.txt";  // valid CP437, and UTF-8 "ü" at the end
  const std::string archive = ziptest::WriteArchive({{raw, "x"}});
  struct Row {
    const char* name;
    std::string archive;
    zip::TNameDecoder decoder;
    std::string expected;
  };
  const Row rows[] = {
      {"UTF-8 flag: bytes as stored, backslash kept", archive, {}, raw},
      {"no flag: code page 437", WithoutUtf8Flag(archive), {}, "Grüße\\├╝.txt"},
      {"no flag: the caller's decoder", WithoutUtf8Flag(archive),
       [](std::string_view bytes) { return std::string("<").append(bytes).append(">"); },
       "<" + raw + ">"},
      {"flag set: the caller's decoder is not asked", archive,
       [](std::string_view) { return std::string("wrong"); }, raw},
  };
  for (const Row& row : rows) {
    TViewInputStream source(row.archive);
    const zip::TZipReader reader(source, row.decoder);
    EXPECT_EQ(reader.Entries().at(0).Name, row.expected) << row.name;
    EXPECT_EQ(reader.ReadEntry(0), "x") << row.name;
  }
}

}  // namespace
