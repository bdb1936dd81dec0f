#pragma once
// Helpers of the ZIP tests: archives written and read in memory, content generators, and
// a plain parser of the records that checks what the writer put there independently of the
// reader under test.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "base/zip_write.h"

namespace ziptest {

using TFiles = std::vector<std::pair<std::string, std::string>>;

// 2024-05-06 07:08:10, the clock of every archive written by the tests.
TDateTime FixedTime();
inline constexpr std::uint32_t kFixedDosTime =
    ((44u << 9 | 5u << 5 | 6u) << 16) | (7u << 11 | 8u << 5 | 5u);

std::string WriteArchive(const TFiles& files, zip::TWriterOptions options = {});
// The same through AddEntries, deflated on options.Threads threads.
std::string WriteArchiveOnThreads(const TFiles& files, zip::TWriterOptions options = {});
// Every entry's name and content, read whole with the reader under test.
TFiles ReadArchive(const std::string& archive);

// Reproducible content: random bytes that deflate cannot shrink, and text that it can.
std::string Incompressible(std::size_t size, std::uint32_t seed = 1);
std::string Compressible(std::size_t size);

// The records of an archive as stored, parsed without the reader under test.
struct TRawRecord {
  std::uint16_t VersionMadeBy = 0;  // central records only
  std::uint16_t VersionNeeded = 0;
  std::uint16_t Flags = 0;
  std::uint16_t Method = 0;
  std::uint32_t DosTime = 0;
  std::uint32_t Crc32 = 0;
  std::uint32_t CompressedSize = 0;
  std::uint32_t UncompressedSize = 0;
  std::string Name;
  std::string Extra;
  std::uint16_t CommentSize = 0;         // central records only
  std::uint16_t InternalAttributes = 0;  // central records only
  std::uint32_t ExternalAttributes = 0;  // central records only
  std::uint32_t Offset = 0;              // central records only
};

struct TRawArchive {
  std::vector<TRawRecord> Central;
  std::vector<TRawRecord> Local;  // the local header of each central record
  bool HasZip64End = false;
  std::uint16_t EndCount = 0;
  std::uint16_t EndCommentSize = 0;
};

// Parses an archive without comment, as the writer makes them.
TRawArchive ParseRaw(const std::string& archive);

std::uint16_t Get16(const std::string& bytes, std::size_t pos);
std::uint32_t Get32(const std::string& bytes, std::size_t pos);
std::uint64_t Get64(const std::string& bytes, std::size_t pos);
void Put16(std::string& bytes, std::size_t pos, std::uint16_t value);
void Put32(std::string& bytes, std::size_t pos, std::uint32_t value);
void Put64(std::string& bytes, std::size_t pos, std::uint64_t value);

// Real ZIP tools run only in the host tree; in the Windows tree HaveTools is false.
bool HaveTools(std::initializer_list<const char*> tools);
struct TRun {
  int exitCode = -1;
  std::string output;  // standard output and error together
};
TRun RunCommand(const std::string& command);

}  // namespace ziptest

#define REQUIRE_TOOLS(...) \
  if (!ziptest::HaveTools({__VA_ARGS__})) GTEST_SKIP() << "needs the host tree and " #__VA_ARGS__
