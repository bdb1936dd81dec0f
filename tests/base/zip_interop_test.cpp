// Interoperability with real ZIP tools (host tree only): what we write passes unzip, 7-Zip
// and Python's zipfile, and we read what they write.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <regex>

#include "base/stream.h"
#include "base/zip_cp437.h"
#include "base/zip_read.h"
#include "base/zip_write.h"
#include "tests/base/zip_test_support.h"
#include "tests/support/test_helpers.h"

namespace {

namespace fs = std::filesystem;
using ziptest::RunCommand;
using ziptest::TFiles;
using ziptest::TRun;

// Wraps a path for the shell so that spaces and other special characters stay literal. The path
// itself must not contain a single quote.
std::string Quote(const fs::path& path) {
  return std::string("'").append(path.string()).append("'");
}

// Checks with Python's zipfile that every entry carries the properties we promise, tests the
// CRC-32s (testzip) and prints the names, one per line.
constexpr const char* kPythonCheck = R"PY(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    assert z.comment == b'', 'archive comment'
    for i in z.infolist():
        zip64 = i.extract_version == 45
        assert i.flag_bits == 0x800, (i.filename, 'flags', i.flag_bits)
        assert (i.create_system, i.create_version) == (0, 20), (i.filename, 'made by')
        assert i.extract_version in (20, 45), (i.filename, 'version needed')
        assert i.compress_type == 8, (i.filename, 'method')
        assert (i.external_attr, i.internal_attr) == (0, 0), (i.filename, 'attributes')
        assert i.comment == b'', (i.filename, 'comment')
        assert i.extra == b'' or (zip64 and i.extra[:2] == b'\x01\x00'), (i.filename, 'extra', i.extra)
        assert i.date_time == (2024, 5, 6, 7, 8, 10), (i.filename, i.date_time)
    bad = z.testzip()
    assert bad is None, ('bad entry', bad)
    sys.stdout.buffer.write(''.join(n + '\n' for n in z.namelist()).encode('utf-8'))
)PY";

// GoogleTest builds a new fixture for every test, so each one has its own FTemp and file names can
// repeat between tests.
class ZipInterop : public ::testing::Test {
protected:
  // Creates missing parent folders first, because names such as "src/sub/dir/deep.txt" are passed
  // in as they are.
  fs::path Write(const std::string& name, const std::string& bytes) {
    const fs::path file = FTemp.Path() / name;
    fs::create_directories(file.parent_path());
    testsupport::WriteAll(file, bytes);
    return file;
  }

  fs::path PythonScript(const std::string& name, const std::string& text) {
    return Write(name, text);
  }

  // unzip, 7-Zip and Python accept the archive; returns the names Python lists.
  void ExpectToolsAccept(const fs::path& archive, const std::string& expectedNames) {
    // The -t switch unpacks and checks the CRC-32s without writing files. The tool's output
    // becomes the failure message.
    const TRun unzip = RunCommand("unzip -t -q " + Quote(archive));
    EXPECT_EQ(unzip.exitCode, 0) << unzip.output;
    const TRun sevenZip = RunCommand("7z t " + Quote(archive));
    EXPECT_EQ(sevenZip.exitCode, 0) << sevenZip.output;
    EXPECT_NE(sevenZip.output.find("Everything is Ok"), std::string::npos) << sevenZip.output;
    const TRun python = RunCommand("python3 " + Quote(PythonScript("check.py", kPythonCheck)) +
                                   " " + Quote(archive));
    // A failed assert in the script ends Python with a nonzero exit code. Output is cut to 2000
    // characters, since one archive checked here lists 70 000 names.
    EXPECT_EQ(python.exitCode, 0) << python.output.substr(0, 2000);
    EXPECT_TRUE(python.output == expectedNames) << python.output.substr(0, 2000);
  }

  testsupport::TempDir FTemp;
};

// Builds the same text that the Python check prints: names in archive order, each followed by a
// newline. A name that occurs twice gives two lines.
std::string NamesOf(const TFiles& files) {
  std::string names;
  for (const auto& file : files) names += file.first + "\n";
  return names;
}

// The set covers empty content, names outside ASCII, data that hardly shrinks, and one name used
// twice. The duplicate has to survive as two entries, because NamesOf expects both.
const TFiles& VariedFiles() {
  static const TFiles files = {
      {"manifest.json", "{\r\n  \"format\": \"claude-mappenzug\"\r\n}"},
      {"sessions/empty.json", ""},
      {"projects/C--Users-jürgen/€ 😀.jsonl", ziptest::Compressible(100000)},
      {"big/incompressible.bin", ziptest::Incompressible(1024 * 1024 + 3)},
      // Deflated in blocks on two threads: several pairs and a last, single block.
      {"big/text.jsonl", ziptest::Compressible(5 * 1024 * 1024 + 9)},
      {"file-history/x/a", "1"},
      {"file-history/x/a", "2"},
  };
  return files;
}

TEST_F(ZipInterop, ToolsAcceptWhatWeWrite) {
  REQUIRE_TOOLS("unzip", "7z", "python3");
  using TWrite = std::string (*)(const TFiles&, zip::TWriterOptions);
  // The function pointer lets one loop run both the plain and the threaded writer. Both have to
  // produce the entries in input order, as the expected names are the same for each row.
  struct Row {
    const char* name;
    TWrite write;
    zip::TWriterOptions options;
  };
  // A lowered limit puts Zip64 records everywhere they can occur: local and central sizes,
  // offsets, the directory's position.
  const Row rows[] = {
      {"plain", ziptest::WriteArchive, {}},
      {"Zip64 from 4 KiB on", ziptest::WriteArchive, {.Zip64Threshold = 4096}},
      {"on three threads", ziptest::WriteArchiveOnThreads, {.Threads = 3}},
      {"on three threads, Zip64 from 4 KiB on",
       ziptest::WriteArchiveOnThreads,
       {.Threads = 3, .Zip64Threshold = 4096}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const fs::path archive = Write("ours.zip", row.write(VariedFiles(), row.options));
    ExpectToolsAccept(archive, NamesOf(VariedFiles()));
  }
}

TEST_F(ZipInterop, ZipinfoShowsThePromisedProperties) {
  REQUIRE_TOOLS("zipinfo");
  const fs::path archive = Write("ours.zip", ziptest::WriteArchive(VariedFiles()));
  const TRun zipinfo = RunCommand("zipinfo -v " + Quote(archive));
  ASSERT_EQ(zipinfo.exitCode, 0) << zipinfo.output;
  // Runs of two or more spaces become one, so that kLines need not reproduce the column padding of
  // zipinfo.
  const std::string text = std::regex_replace(zipinfo.output, std::regex(" {2,}"), " ");
  // Each line must appear in the section of every entry. Version 2.0 and an empty extra field hold
  // because this archive is written with default options and its entries are small; Zip64 records
  // would change both.
  const char* const kLines[] = {
      "file system or operating system of origin: MS-DOS, OS/2 or NT FAT",
      "version of encoding software: 2.0",
      "minimum software version required to extract: 2.0",
      "compression method: deflated",
      "file security status: not encrypted",
      "extended local header: no",
      "file last modified on (DOS date/time): 2024 May 6 07:08:10",
      "length of extra field: 0 bytes",
      "length of file comment: 0 characters",
      "non-MSDOS external file attributes: 000000 hex",
      "MS-DOS file attributes (00 hex): none",
  };
  std::size_t sections = 0;
  // Cuts the report at each entry heading. Searching from pos + 1 skips the current heading. For
  // the last entry next is npos, and substr then simply takes the rest of the text.
  for (std::size_t pos = text.find("Central directory entry #"); pos != std::string::npos;
       ++sections) {
    const std::size_t next = text.find("Central directory entry #", pos + 1);
    const std::string section = text.substr(pos, next - pos);
    for (const char* line : kLines)
      EXPECT_NE(section.find(line), std::string::npos) << line << "\n" << section;
    pos = next;
  }
  // Without this count, a report with no recognised headings would pass with nothing checked.
  EXPECT_EQ(sections, VariedFiles().size());
  EXPECT_NE(text.find("There is no zipfile comment."), std::string::npos);
}

// The classic end record counts entries in 16 bits, at most 65 535, so 70 000 entries require the
// Zip64 end records although every file is tiny.
TEST_F(ZipInterop, ToolsAcceptOurZip64WithManyEntries) {
  REQUIRE_TOOLS("unzip", "7z", "python3");
  TFiles files;
  for (int i = 0; i < 70000; ++i)
    files.emplace_back("viele/" + std::to_string(i) + ".txt", std::to_string(i));
  const std::string bytes = ziptest::WriteArchive(files);
  // Checked before the tools run, since their approval would say little about Zip64 if the record
  // were absent.
  ASSERT_TRUE(ziptest::ParseRaw(bytes).HasZip64End);
  ExpectToolsAccept(Write("many.zip", bytes), NamesOf(files));
}

// The files that every tool archives below, as relative names with "/".
const std::map<std::string, std::string>& SourceFiles() {
  static const std::map<std::string, std::string> files = [] {
    // In repeats.bin the last two copies of this block follow each other directly. Their distance
    // of 50 000 is above plain deflate's 32 768 and within Deflate64's 65 536.
    const std::string block = ziptest::Incompressible(50000, 11);
    return std::map<std::string, std::string>{
        {"text.jsonl", ziptest::Compressible(300000)},
        {"random.bin", ziptest::Incompressible(200000, 12)},
        // Repeats 50 000 bytes apart: Deflate64 reaches them, plain deflate cannot.
        {"repeats.bin", block + ziptest::Compressible(2000) + block + block},
        {"zeros.bin", std::string(1024 * 1024, '\0')},
        {"empty.txt", ""},
        {"sub/dir/deep.txt", "tief"},
    };
  }();
  return files;
}

// Because files is a map, the order in which a tool stores its entries does not matter in
// comparisons. If a name occurred twice, the later entry would replace the earlier one.
struct TReadResult {
  std::map<std::string, std::string> files;
  std::vector<std::string> directories;
  std::map<int, int> methods;  // method -> number of file entries
};

// Reads every file entry twice, whole and as a stream. The locals are destroyed in reverse order,
// so bytes and source outlive the reader that works on them; the result holds its own strings.
TReadResult ReadWithOurReader(const fs::path& archive) {
  const std::string bytes = testsupport::ReadAll(archive);
  TViewInputStream source(bytes);
  const zip::TZipReader reader(source);
  TReadResult result;
  for (std::size_t i = 0; i < reader.Entries().size(); ++i) {
    const zip::TEntry& entry = reader.Entries()[i];
    // A trailing slash marks a directory. These entries are left out of methods too, so that a
    // stored folder cannot satisfy a check for method 0.
    if (!entry.Name.empty() && entry.Name.back() == '/') {
      result.directories.push_back(entry.Name);
      continue;
    }
    result.files[entry.Name] = reader.ReadEntry(i);
    ++result.methods[entry.Method];
    // The stream must agree with the whole read.
    const auto stream = reader.OpenEntry(i);
    // The buffer gets its size from the stream, so the comparison below also catches a stream that
    // announces another size than the whole read delivered.
    std::string streamed(static_cast<std::size_t>(stream->Size()), '\0');
    ReadExact(*stream, streamed.data(), streamed.size());
    EXPECT_TRUE(streamed == result.files[entry.Name]) << entry.Name;
  }
  return result;
}

TEST_F(ZipInterop, ReadsWhatOtherToolsWrite) {
  REQUIRE_TOOLS("zip", "7z");
  const fs::path src = FTemp.Path() / "src";
  for (const auto& [name, content] : SourceFiles()) Write("src/" + name, content);
  // With no file inside, this folder can show up in an archive only through a directory entry of
  // its own.
  fs::create_directories(src / "emptydir");
  struct Row {
    const char* name;
    std::string command;  // run inside src, writes ../<name>
    int method;           // of the compressible entries
  };
  // The method numbers are those of the ZIP format: 0 is stored, 8 is deflate and 9 is Deflate64.
  const Row rows[] = {
      {"infozip.zip", "zip -q -r -X ../infozip.zip .", 8},
      {"infozip-stored.zip", "zip -q -r -X -0 ../infozip-stored.zip .", 0},
      // Written into a pipe: sizes only in data descriptors after the data.
      {"infozip-piped.zip", "zip -q -r -X - . | cat > ../infozip-piped.zip", 8},
      {"7z-deflate.zip", "7z a -bd -tzip -mm=Deflate ../7z-deflate.zip .", 8},
      {"7z-deflate64.zip", "7z a -bd -tzip -mm=Deflate64 ../7z-deflate64.zip .", 9},
      {"7z-stored.zip", "7z a -bd -tzip -mx=0 ../7z-stored.zip .", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Running inside src makes the stored names relative, matching the keys of SourceFiles. The
    // archives land one level up, so none of them gets packed into itself or into a later one.
    const TRun run = RunCommand("cd " + Quote(src) + " && " + row.command);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const TReadResult read = ReadWithOurReader(FTemp.Path() / row.name);
    EXPECT_TRUE(read.files == SourceFiles());
    // One entry with the expected method is enough, because a tool may store files that do not
    // shrink, such as the empty one. If the method never occurs, at() throws and the test fails.
    EXPECT_GT(read.methods.at(row.method), 0);
    // Every tool records the empty folder as a directory entry.
    EXPECT_NE(std::find(read.directories.begin(), read.directories.end(), "emptydir/"),
              read.directories.end());
  }
}

// The raw string hands the escapes to Python untouched, so the doubled backslashes become single
// ones there. With force_zip64 the local header gets a Zip64 extra field although the entry has
// only 256 * 300 = 76 800 bytes.
constexpr const char* kPythonWrite = R"PY(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('projects/', b'')
    z.writestr('projects\\k\\x.jsonl', b'{"backslash": true}\n')
    z.writestr('stored.txt', b'stored', compress_type=zipfile.ZIP_STORED)
    z.writestr('J\u00fcrgen/\u20ac.txt', 'Gr\u00fc\u00dfe'.encode('utf-8'))
    with z.open('forced-zip64.bin', 'w', force_zip64=True) as f:
        f.write(bytes(range(256)) * 300)
)PY";

TEST_F(ZipInterop, ReadsPythonArchivesWithBackslashesDirectoriesAndForcedZip64) {
  REQUIRE_TOOLS("python3");
  const fs::path archive = FTemp.Path() / "python.zip";
  const TRun run =
      RunCommand("python3 " + Quote(PythonScript("write.py", kPythonWrite)) + " " + Quote(archive));
  ASSERT_EQ(run.exitCode, 0) << run.output;
  std::string bytes256;
  // Appending byte by byte keeps the zero byte, which a string literal without a length would end
  // at.
  for (int i = 0; i < 256; ++i) bytes256 += static_cast<char>(i);
  std::string forced;
  for (int i = 0; i < 300; ++i) forced += bytes256;
  const TReadResult read = ReadWithOurReader(archive);
  EXPECT_EQ(read.directories, std::vector<std::string>{"projects/"});
  // The reader has to return backslashes in a name unchanged, so the key here is
  // "projects\k\x.jsonl" and not a path with slashes.
  EXPECT_TRUE(read.files == (std::map<std::string, std::string>{
                                {"projects\\k\\x.jsonl", "{\"backslash\": true}\n"},
                                {"stored.txt", "stored"},
                                {"Jürgen/€.txt", "Grüße"},
                                {"forced-zip64.bin", forced},
                            }));
}

// Name and content both follow from the index, so a mix-up between entries shows: entry 3 is "n/3"
// and holds "21".
constexpr const char* kPythonMany = R"PY(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
    for i in range(70000):
        z.writestr('n/%d' % i, str(i * 7))
)PY";

TEST_F(ZipInterop, ReadsPythonZip64WithManyEntries) {
  REQUIRE_TOOLS("python3");
  const fs::path archive = FTemp.Path() / "many.zip";
  const TRun run =
      RunCommand("python3 " + Quote(PythonScript("many.py", kPythonMany)) + " " + Quote(archive));
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::string bytes = testsupport::ReadAll(archive);
  TViewInputStream source(bytes);
  const zip::TZipReader reader(source);
  ASSERT_EQ(reader.Entries().size(), 70000u);
  // ASSERT stops at the first difference, where EXPECT could report up to 70 000 of them.
  for (std::size_t i = 0; i < reader.Entries().size(); ++i) {
    ASSERT_EQ(reader.Entries()[i].Name, "n/" + std::to_string(i));
    ASSERT_EQ(reader.ReadEntry(i), std::to_string(i * 7));
  }
}

// Compares all 256 byte values in one string, control characters included. Python writes through
// sys.stdout.buffer, so its output is UTF-8 whatever the console encoding is.
TEST_F(ZipInterop, Cp437TableAgreesWithPython) {
  REQUIRE_TOOLS("python3");
  const TRun run = RunCommand(
      "python3 -c \"import sys; "
      "sys.stdout.buffer.write(bytes(range(256)).decode('cp437').encode('utf-8'))\"");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  EXPECT_EQ(zip::Cp437ToUtf8(all), run.output);
}

}  // namespace
