/*
 * Builds ZIP archives in memory, reads them back, and takes their raw records apart, so that tests
 * can compare the contents and also the stored fields. Both write paths use the same fixed clock,
 * and the content generators are seeded, so the inputs repeat from run to run. ParseRaw goes from
 * the end record through the central directory to the local headers with the little-endian Get
 * functions alone, so a mistake in the reader cannot hide one in the writer. The Put functions
 * alter archives in place, and the last functions run external tools through the shell.
 */
#include "tests/base/zip_test_support.h"

#include <cstdio>
#include <cstdlib>
#include <random>
#include <stdexcept>

#ifndef _WIN32
#include <sys/wait.h>
#endif

#include "base/stream.h"
#include "base/zip_read.h"

namespace ziptest {

TDateTime FixedTime() { return {2024, 5, 6, 7, 8, 10}; }

std::string WriteArchive(const TFiles& files, zip::TWriterOptions options) {
  TBufferOutputStream out;
  {
    // The inner scope ends the writer before the bytes are taken, so everything it writes on
    // closing is already in out.
    zip::TZipWriter writer(out, FixedTime, options);
    for (const auto& [name, content] : files) writer.AddEntry(name, content);
    writer.Close();
  }
  return out.TakeBytes();
}

std::string WriteArchiveOnThreads(const TFiles& files, zip::TWriterOptions options) {
  std::vector<zip::TEntryToAdd> entries;
  for (const auto& [name, content] : files) {
    // The lambda refers to the content inside files, so files must outlive entries. Each call
    // opens a new stream at the start, which lets the writer open an entry a second time.
    entries.push_back({name, [&content] { return std::make_unique<TViewInputStream>(content); }});
  }
  TBufferOutputStream out;
  {
    zip::TZipWriter writer(out, FixedTime, options);
    writer.AddEntries(entries);
    writer.Close();
  }
  return out.TakeBytes();
}

TFiles ReadArchive(const std::string& archive) {
  TViewInputStream source(archive);
  const zip::TZipReader reader(source);
  TFiles files;
  for (std::size_t i = 0; i < reader.Entries().size(); ++i) {
    files.emplace_back(reader.Entries()[i].Name, reader.ReadEntry(i));
  }
  return files;
}

std::string Incompressible(std::size_t size, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
  return bytes;
}

// The seed is fixed, so a shorter text is a prefix of a longer one. The final cut may fall inside
// a word or a multi-byte character.
std::string Compressible(std::size_t size) {
  static const char* const kWords[] = {
      "Sitzung ", "Projekt ", "{\"cwd\":\"C:\\\\Users\\\\jo\"}\r\n", "Zeile ", "Übertragung "};
  std::mt19937 random(7);
  std::string text;
  while (text.size() < size) text += kWords[random() % 5];
  text.resize(size);
  return text;
}

std::uint16_t Get16(const std::string& bytes, std::size_t pos) {
  // The casts to unsigned char stop bytes from 0x80 up from being sign-extended into the high
  // bits. The bytes 0x50 0x4B give 0x4B50; at() throws past the end.
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes.at(pos)) |
                                    static_cast<unsigned char>(bytes.at(pos + 1)) << 8);
}

std::uint32_t Get32(const std::string& bytes, std::size_t pos) {
  return Get16(bytes, pos) | static_cast<std::uint32_t>(Get16(bytes, pos + 2)) << 16;
}

std::uint64_t Get64(const std::string& bytes, std::size_t pos) {
  // Widening must come before the shift: moving a 32-bit value by 32 bits is undefined.
  return Get32(bytes, pos) | static_cast<std::uint64_t>(Get32(bytes, pos + 4)) << 32;
}

void Put16(std::string& bytes, std::size_t pos, std::uint16_t value) {
  bytes.at(pos) = static_cast<char>(value & 0xFF);
  bytes.at(pos + 1) = static_cast<char>(value >> 8);
}

void Put32(std::string& bytes, std::size_t pos, std::uint32_t value) {
  Put16(bytes, pos, static_cast<std::uint16_t>(value & 0xFFFF));
  Put16(bytes, pos + 2, static_cast<std::uint16_t>(value >> 16));
}

void Put64(std::string& bytes, std::size_t pos, std::uint64_t value) {
  Put32(bytes, pos, static_cast<std::uint32_t>(value & 0xFFFFFFFF));
  Put32(bytes, pos + 4, static_cast<std::uint32_t>(value >> 32));
}

namespace {

TRawRecord ParseLocal(const std::string& bytes, std::size_t pos) {
  if (Get32(bytes, pos) != 0x04034B50) throw std::runtime_error("no local header");
  TRawRecord r;
  r.VersionNeeded = Get16(bytes, pos + 4);
  r.Flags = Get16(bytes, pos + 6);
  r.Method = Get16(bytes, pos + 8);
  // The date goes in the high half: 2024-05-06 07:08:10 gives 0x58A6 and 0x3905, together
  // 0x58A63905.
  r.DosTime = Get16(bytes, pos + 12) << 16 | Get16(bytes, pos + 10);
  r.Crc32 = Get32(bytes, pos + 14);
  r.CompressedSize = Get32(bytes, pos + 18);
  r.UncompressedSize = Get32(bytes, pos + 22);
  const std::size_t nameSize = Get16(bytes, pos + 26);
  r.Name = bytes.substr(pos + 30, nameSize);
  r.Extra = bytes.substr(pos + 30 + nameSize, Get16(bytes, pos + 28));
  return r;
}

}  // namespace

TRawArchive ParseRaw(const std::string& bytes) {
  TRawArchive archive;
  const std::size_t end = bytes.size() - 22;
  if (Get32(bytes, end) != 0x06054B50) throw std::runtime_error("no end record at the end");
  archive.EndCount = Get16(bytes, end + 10);
  archive.EndCommentSize = Get16(bytes, end + 20);
  std::uint64_t count = archive.EndCount;
  std::uint64_t pos = Get32(bytes, end + 16);
  // An empty archive has end == 0; without the first test, end - 20 would wrap around. The 20-byte
  // Zip64 locator holds the offset of the Zip64 end record at its byte 8, hence end - 12.
  if (end >= 20 && Get32(bytes, end - 20) == 0x07064B50) {
    archive.HasZip64End = true;
    const std::size_t zip64End = static_cast<std::size_t>(Get64(bytes, end - 12));
    count = Get64(bytes, zip64End + 32);
    pos = Get64(bytes, zip64End + 48);
  }
  for (std::uint64_t i = 0; i < count; ++i) {
    if (Get32(bytes, pos) != 0x02014B50) throw std::runtime_error("no central header");
    TRawRecord r;
    r.VersionMadeBy = Get16(bytes, pos + 4);
    r.VersionNeeded = Get16(bytes, pos + 6);
    r.Flags = Get16(bytes, pos + 8);
    r.Method = Get16(bytes, pos + 10);
    r.DosTime = Get16(bytes, pos + 14) << 16 | Get16(bytes, pos + 12);
    r.Crc32 = Get32(bytes, pos + 16);
    r.CompressedSize = Get32(bytes, pos + 20);
    r.UncompressedSize = Get32(bytes, pos + 24);
    const std::size_t nameSize = Get16(bytes, pos + 28);
    const std::size_t extraSize = Get16(bytes, pos + 30);
    r.CommentSize = Get16(bytes, pos + 32);
    r.InternalAttributes = Get16(bytes, pos + 36);
    r.ExternalAttributes = Get32(bytes, pos + 38);
    r.Offset = Get32(bytes, pos + 42);
    r.Name = bytes.substr(pos + 46, nameSize);
    r.Extra = bytes.substr(pos + 46 + nameSize, extraSize);
    std::uint64_t localOffset = r.Offset;
    // This value marks an offset kept in the Zip64 extra field. Taking the last 8 bytes relies on
    // the offset being the last thing in Extra.
    if (r.Offset == 0xFFFFFFFF) localOffset = Get64(r.Extra, r.Extra.size() - 8);
    archive.Local.push_back(ParseLocal(bytes, static_cast<std::size_t>(localOffset)));
    archive.Central.push_back(r);
    // The variable parts follow the 46 fixed bytes, so a wrong length here makes the next
    // signature check throw.
    pos += 46 + nameSize + extraSize + r.CommentSize;
  }
  return archive;
}

#ifdef _WIN32
bool HaveTools(std::initializer_list<const char*>) { return false; }
TRun RunCommand(const std::string&) { return {}; }
#else
bool HaveTools(std::initializer_list<const char*> tools) {
  for (const char* tool : tools) {
    if (std::system(("command -v " + std::string(tool) + " >/dev/null 2>&1").c_str()) != 0)
      return false;
  }
  return true;
}

TRun RunCommand(const std::string& command) {
  TRun run;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  while (const std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe))
    run.output.append(buffer, got);
  // The output is read to its end first; a child blocked on a full pipe would never exit.
  const int status = pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}
#endif

}  // namespace ziptest
