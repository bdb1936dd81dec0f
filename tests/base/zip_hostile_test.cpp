// Damaged and hostile archives: each is refused with the exact message, without reading or
// allocating beyond what the file holds, and no entry yields more than its recorded size.
#include <gtest/gtest.h>

#include <functional>

#include "base/error.h"
#include "base/stream.h"
#include "base/zip_read.h"
#include "tests/base/zip_test_support.h"
#include "tests/support/test_helpers.h"

namespace {

using ziptest::Get32;
using ziptest::Put16;
using ziptest::Put32;
using ziptest::Put64;

constexpr const char* kReadError = "Fehler beim Lesen der ZIP-Datei";
constexpr const char* kStreamError = "Stream-Lesefehler";
constexpr const char* kLocalError = "Ungültige Signatur des lokalen Zip-Headers";
constexpr const char* kCentralError = "Ungültige Signatur des zentralen Zip-Headers";

enum class TStep { Open, ReadWhole, ReadStream };

// Runs the reader up to the step on entry 0 and returns the error message, or "" when all
// went well. Streaming checks that no more than the recorded size ever comes out.
std::string ErrorOf(const std::string& archive, TStep step) {
  try {
    TViewInputStream source(archive);
    const zip::TZipReader reader(source);
    if (step == TStep::ReadWhole) {
      const std::string content = reader.ReadEntry(0);
      EXPECT_EQ(content.size(), reader.Entries()[0].UncompressedSize);
    } else if (step == TStep::ReadStream) {
      const auto stream = reader.OpenEntry(0);
      std::string buffer(4096, '\0');
      std::uint64_t total = 0;
      try {
        while (const std::size_t got = stream->Read(buffer.data(), buffer.size())) total += got;
      } catch (const TError&) {
        EXPECT_LE(total, stream->Size());
        throw;
      }
      EXPECT_EQ(total, stream->Size());
    }
    return "";
  } catch (const TError& e) {
    return e.what();
  }
}

// Two entries, as the writer makes them: "a.txt" deflated text, then "b.bin".
const std::string& Valid() {
  static const std::string archive = ziptest::WriteArchive(
      {{"a.txt", ziptest::Compressible(5000)}, {"b.bin", ziptest::Incompressible(300)}});
  return archive;
}

std::size_t EndPos(const std::string& a) { return a.size() - 22; }
std::size_t Zip64EndPos(const std::string& a) {
  return static_cast<std::size_t>(ziptest::Get64(a, EndPos(a) - 12));
}
std::size_t CentralPos(const std::string& a) {
  const std::uint32_t offset = Get32(a, EndPos(a) + 16);
  return offset != 0xFFFFFFFF ? offset
                              : static_cast<std::size_t>(ziptest::Get64(a, Zip64EndPos(a) + 48));
}
std::size_t SecondCentralPos(const std::string& a) { return CentralPos(a) + 46 + 5; }

// Sets a size field of the first entry (20: compressed, 24: uncompressed in the central
// record) in its central record and its local header alike, as a consistent liar would.
void SetBothSizes(std::string& a, std::size_t centralField, std::uint32_t value) {
  Put32(a, CentralPos(a) + centralField, value);
  Put32(a, centralField - 2, value);
}

constexpr const char* kMismatchA =
    "Der lokale Zip-Header des Eintrags „a.txt“ passt nicht zum zentralen Verzeichnis.";
constexpr const char* kSharedData = "Die Daten der Einträge „a.txt“ und „a.txt“ überlappen sich.";

// An archive written with a lowered Zip64 limit, so that it has the Zip64 end records.
const std::string& ValidZip64() {
  static const std::string archive = ziptest::WriteArchive(
      {{"a.txt", ziptest::Compressible(5000)}, {"b.bin", ziptest::Incompressible(300)}},
      {.Zip64Threshold = 100});
  return archive;
}
struct Row {
  const char* name;
  std::function<std::string()> make;
  TStep step;
  const char* expected;
};

std::function<std::string()> Patched(std::function<void(std::string&)> patch,
                                     const std::string& (*base)() = Valid) {
  return [patch, base] {
    std::string a = base();
    patch(a);
    return a;
  };
}

TEST(ZipHostile, RefusedWithTheExactMessage) {
  const Row rows[] = {
      // What must still work.
      {"valid archive, whole", Valid, TStep::ReadWhole, ""},
      {"valid archive, streamed", Valid, TStep::ReadStream, ""},
      {"valid Zip64 archive", ValidZip64, TStep::ReadWhole, ""},
      {"archive comment", Patched([](std::string& a) {
         Put16(a, EndPos(a) + 20, 100);
         a += std::string(100, 'c');
       }),
       TStep::ReadWhole, ""},
      {"comment holding a false end signature", Patched([](std::string& a) {
         Put16(a, EndPos(a) + 20, 30);
         a += std::string("PK\x05\x06") + std::string(26, '\xFF');
       }),
       TStep::ReadWhole, ""},

      // Not an archive, or cut short.
      {"empty file", [] { return std::string(); }, TStep::Open, kStreamError},
      {"shorter than an end record", [] { return std::string("PK\x05\x06", 4); }, TStep::Open,
       kStreamError},
      {"random bytes", [] { return ziptest::Incompressible(1000, 5); }, TStep::Open, kReadError},
      {"end record cut off", [] { return Valid().substr(0, Valid().size() - 10); }, TStep::Open,
       kReadError},
      {"cut in the middle", [] { return Valid().substr(0, Valid().size() / 2); }, TStep::Open,
       kReadError},

      // End records that lie.
      {"directory offset beyond the file",
       Patched([](std::string& a) { Put32(a, EndPos(a) + 16, 0x7FFFFFFF); }), TStep::Open,
       kReadError},
      {"directory size beyond the end record",
       Patched([](std::string& a) { Put32(a, EndPos(a) + 12, 0x10000); }), TStep::Open, kReadError},
      {"more entries than the directory can hold",
       Patched([](std::string& a) { Put16(a, EndPos(a) + 10, 3); }), TStep::Open, kReadError},
      {"Zip64: entry count of 2^60",
       Patched([](std::string& a) { Put64(a, Zip64EndPos(a) + 32, 1ull << 60); }, ValidZip64),
       TStep::Open, kReadError},
      {"Zip64: directory size of 2^62",
       Patched([](std::string& a) { Put64(a, Zip64EndPos(a) + 40, 1ull << 62); }, ValidZip64),
       TStep::Open, kReadError},
      {"Zip64: locator pointing past itself",
       Patched([](std::string& a) { Put64(a, EndPos(a) - 12, a.size()); }, ValidZip64), TStep::Open,
       kReadError},
      {"Zip64: locator pointing at no end record",
       Patched([](std::string& a) { Put64(a, EndPos(a) - 12, 0); }, ValidZip64), TStep::Open,
       kReadError},

      // Damaged central-directory records.
      {"first central signature", Patched([](std::string& a) { a[CentralPos(a)] = 'X'; }),
       TStep::Open, kCentralError},
      {"second central signature",
       Patched([](std::string& a) { a[SecondCentralPos(a) + 1] = 'X'; }), TStep::Open,
       kCentralError},
      {"name running past the directory",
       Patched([](std::string& a) { Put16(a, SecondCentralPos(a) + 28, 0xFFFF); }), TStep::Open,
       kReadError},
      {"local header offset beyond the data", Patched([](std::string& a) {
         Put32(a, SecondCentralPos(a) + 42, static_cast<std::uint32_t>(CentralPos(a)));
       }),
       TStep::Open, kReadError},
      {"compressed size beyond the file",
       Patched([](std::string& a) { Put32(a, CentralPos(a) + 20, 0x7FFFFFF0); }), TStep::Open,
       kReadError},
      {"Zip64: compressed size of 2^63 in the extra field",
       Patched([](std::string& a) { Put64(a, CentralPos(a) + 46 + 5 + 4 + 8, 1ull << 63); },
               ValidZip64),
       TStep::Open, kReadError},

      // Damaged entries.
      {"local signature", Patched([](std::string& a) { a[0] = 'X'; }), TStep::ReadWhole,
       kLocalError},
      {"local signature, streamed", Patched([](std::string& a) { a[1] = 'X'; }), TStep::ReadStream,
       kLocalError},
      {"CRC-32 mismatch", Patched([](std::string& a) { a[CentralPos(a) + 16] ^= 1; }),
       TStep::ReadWhole, kReadError},
      {"CRC-32 mismatch, streamed", Patched([](std::string& a) { a[CentralPos(a) + 16] ^= 1; }),
       TStep::ReadStream, kReadError},
      {"recorded size one larger than the data",
       Patched([](std::string& a) { SetBothSizes(a, 24, Get32(a, CentralPos(a) + 24) + 1); }),
       TStep::ReadWhole, kStreamError},
      {"recorded size one smaller than the data",
       Patched([](std::string& a) { SetBothSizes(a, 24, Get32(a, CentralPos(a) + 24) - 1); }),
       TStep::ReadStream, kReadError},
      {"compressed data cut short",
       Patched([](std::string& a) { SetBothSizes(a, 20, Get32(a, CentralPos(a) + 20) - 10); }),
       TStep::ReadWhole, kStreamError},
      {"invalid deflate block type", Patched([](std::string& a) { a[30 + 5] = '\xFF'; }),
       TStep::ReadWhole, kReadError},
      {"entry data beyond the end of the file",
       // The local header claims a long extra field: the data would start past the end.
       Patched([](std::string& a) { Put16(a, 28, 0xFFFF); }), TStep::Open, kReadError},
      {"unsupported method", Patched([](std::string& a) {
         Put16(a, CentralPos(a) + 10, 14);
         Put16(a, 8, 14);
       }),
       TStep::ReadWhole, kReadError},

      // Local headers that contradict the directory, and entries that share data: readers that
      // walk the local headers would see another archive than the directory describes.
      {"local name differs", Patched([](std::string& a) { a[30] = 'x'; }), TStep::Open, kMismatchA},
      {"local method differs", Patched([](std::string& a) { Put16(a, 8, 0); }), TStep::Open,
       kMismatchA},
      {"local size differs", Patched([](std::string& a) { Put32(a, 22, Get32(a, 22) + 1); }),
       TStep::Open, kMismatchA},
      {"central size differs", Patched([](std::string& a) {
         Put32(a, CentralPos(a) + 20, Get32(a, CentralPos(a) + 20) - 1);
       }),
       TStep::Open, kMismatchA},
      {"two records at one local header", Patched([](std::string& a) {
         // The second record takes the first's sizes, method and name length, so that only the
         // shared offset tells them apart.
         std::string first = a.substr(CentralPos(a), 46);
         Put32(first, 42, 0);
         a.replace(SecondCentralPos(a), 46, first);
         a.replace(SecondCentralPos(a) + 46, 5, "a.txt");
       }),
       TStep::Open, kSharedData},
      {"data running into the next header",
       Patched([](std::string& a) { SetBothSizes(a, 20, Get32(a, CentralPos(a) + 20) + 5); }),
       TStep::Open, "Die Daten der Einträge „a.txt“ und „b.bin“ überlappen sich."},
      {"encrypted entry", Patched([](std::string& a) { Put16(a, CentralPos(a) + 8, 0x0801); }),
       TStep::ReadWhole, kReadError},
  };
  for (const Row& row : rows) EXPECT_EQ(ErrorOf(row.make(), row.step), row.expected) << row.name;
}

TEST(ZipHostile, CompressionBombStopsAtTheRecordedSize) {
  std::string archive = ziptest::WriteArchive({{"zeros", std::string(20 * 1024 * 1024, '\0')}});
  ASSERT_LT(archive.size(), 100u * 1024);
  SetBothSizes(archive, 24, 1000);
  TViewInputStream source(archive);
  const zip::TZipReader reader(source);
  const auto stream = reader.OpenEntry(0);
  std::string buffer(64 * 1024, '\0');
  EXPECT_THROW_MSG(stream->Read(buffer.data(), buffer.size()), TError, kReadError);
  EXPECT_EQ(stream->Position(), 1000u);
  EXPECT_EQ(ErrorOf(archive, TStep::ReadWhole), kReadError);
}

}  // namespace
