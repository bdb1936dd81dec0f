#pragma once
// Packages made in the tests: archives written by our ZIP writer, then damaged where a case
// needs it by patching their records in place.
#include <cstdint>
#include <memory>
#include <string>

#include "base/stream.h"
#include "storage/package/package_reader.h"
#include "tests/base/zip_test_support.h"
#include "tests/support/test_helpers.h"

namespace packagetest {

using ziptest::TFiles;

inline const std::string kManifest =
    R"({"format": "claude-mappenzug", "version": 1, "sourceOS": "windows",)"
    R"( "sourceHome": "C:\\Users\\demo", "createdAt": "2026-12-14T09:45:12.042Z", "sessions": []})";

// A package holding the files and, last, a valid manifest.
inline std::string Package(const TFiles& files, const std::string& manifest = kManifest) {
  TFiles all;
  all.reserve(files.size() + 1);
  all.insert(all.end(), files.begin(), files.end());
  all.push_back({std::string("manifest.json"), manifest});
  return ziptest::WriteArchive(all);
}

inline std::unique_ptr<TImportPackage> OpenBytes(const std::string& archive) {
  return TImportPackage::OpenStream(std::make_unique<TBufferInputStream>(archive), "paket.zip");
}

// The message that opening raises, or "" when the package opens.
inline std::string OpenError(const std::string& archive) {
  return testsupport::MessageOf([&] { OpenBytes(archive); }, "");
}

// Record positions in an archive as the writer makes them (no comments).
inline std::size_t CentralStart(const std::string& a) {
  const std::size_t end = a.size() - 22;
  const std::uint32_t offset = ziptest::Get32(a, end + 16);
  if (offset != 0xFFFFFFFF) return offset;
  const auto zip64End = static_cast<std::size_t>(ziptest::Get64(a, end - 12));
  return static_cast<std::size_t>(ziptest::Get64(a, zip64End + 48));
}

inline std::size_t CentralRecord(const std::string& a, std::size_t index) {
  std::size_t pos = CentralStart(a);
  for (std::size_t i = 0; i < index; ++i)
    pos += 46 + ziptest::Get16(a, pos + 28) + ziptest::Get16(a, pos + 30) +
           ziptest::Get16(a, pos + 32);
  return pos;
}

inline std::size_t LocalHeader(const std::string& a, std::size_t index) {
  return ziptest::Get32(a, CentralRecord(a, index) + 42);
}

// The reader takes CRC-32 and sizes from the central directory.
inline void SetCrc(std::string& a, std::size_t index, std::uint32_t crc) {
  ziptest::Put32(a, CentralRecord(a, index) + 16, crc);
}
inline std::uint32_t Crc(const std::string& a, std::size_t index) {
  return ziptest::Get32(a, CentralRecord(a, index) + 16);
}
// The recorded uncompressed size, in the central record and the local header alike: a reader
// refuses the two disagreeing before it reads any data.
inline void SetSize(std::string& a, std::size_t index, std::uint32_t size) {
  ziptest::Put32(a, CentralRecord(a, index) + 24, size);
  ziptest::Put32(a, LocalHeader(a, index) + 22, size);
}

// Marks an entry's name as stored in the system's code page instead of UTF-8.
inline void ClearUtf8Flag(std::string& a, std::size_t index) {
  const std::size_t central = CentralRecord(a, index);
  const std::size_t local = ziptest::Get32(a, central + 42);
  ziptest::Put16(a, central + 8, ziptest::Get16(a, central + 8) & ~0x0800);
  ziptest::Put16(a, local + 6, ziptest::Get16(a, local + 6) & ~0x0800);
}

}  // namespace packagetest
