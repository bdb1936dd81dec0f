// The package reader over archives in memory: the checks of opening in their order, the
// index of normalised names, and reading entries whole. Runs in both trees.
#include <gtest/gtest.h>

#include <cstdio>

#include <functional>

#include "base/error.h"
#include "storage/package/package_reader.h"
#include "tests/storage/package_fixture.h"
#include "tests/support/test_helpers.h"

namespace {

using namespace packagetest;

// Reason given when the CRC-32 does not match and when an entry holds more data than its recorded
// size. kStreamError is the reason when the data ends before that size. The rows compare whole
// messages, so a changed wording in the reader has to be changed here too.
constexpr const char* kReadError = "Fehler beim Lesen der ZIP-Datei";
constexpr const char* kStreamError = "Stream-Lesefehler";
// Expected for bytes whose ZIP structure cannot be followed, such as a truncated file or an
// overwritten record signature. An empty file has a message of its own. The name in the text is
// the one OpenBytes gives the package.
constexpr const char* kNoZip = "paket.zip ist keine ZIP-Datei oder unvollständig.";
// Expected unless a file entry is named exactly manifest.json at the root: another letter case, a
// folder in front or a directory entry of that name does not count.
constexpr const char* kNoManifest = "Keine Export-Datei von Mappenzug (manifest.json fehlt).";
constexpr const char* kUnreadable = "manifest.json ist nicht lesbar.";
// A std::string and not a char pointer, because the rows append literals to it with +. What
// follows is the name as the reader normalised it, with "/" for "\".
const std::string kInvalid = "Ungültiger Eintrag in der ZIP-Datei: ";
const std::string kFffd = "�";  // U+FFFD, as an ill-formed sequence is read

// Builds a package whose only entry is the manifest, so that a row can fail on nothing but the
// manifest text.
std::string WithManifest(const std::string& manifest) { return Package({}, manifest); }

// How a read failure names the entry and the package (OpenBytes calls it "paket.zip").
std::string Damaged(const std::string& entry, const std::string& reason) {
  return "Eintrag „" + entry + "“ in paket.zip ist beschädigt: " + reason;
}

// One archive and the message that opening it must give. The archive comes from a function, so it
// is built when the loop reaches its row, and a lambda may use the test's locals by reference
// because the loop ends before they do.
struct OpenRow {
  const char* name;
  std::function<std::string()> make;
  std::string expected;  // "" when the package opens
};

// Names are judged before the manifest is looked for; then its JSON is judged before the format,
// and the format before the version. Rows with two faults pin this order: format "x" with version
// 7 must report the format.
TEST(PackageReader, OpenChecksInOrder) {
  const OpenRow rows[] = {
      {"valid package",
       [] {
         return Package({{"sessions/s.json", "{}"}});
       },
       ""},
      // Fuzzing found that an empty name reaches the index: nothing unsafe, no prefix lists it.
      {"empty name opens",
       [] {
         return Package({{"", "x"}});
       },
       ""},
      {"'..' inside a name, no climb",
       [] {
         // Two dots in a row are refused even inside a file name, so the check is stricter than
         // one that looks for ".." as a whole path component.
         return Package({{"notes/a..b.txt", "x"}});
       },
       kInvalid + "notes/a..b.txt"},
      {"climb",
       [] {
         return Package({{"../x.txt", "x"}});
       },
       kInvalid + "../x.txt"},
      {"climb with backslashes, named normalised",
       [] {
         // The name is normalised before it is checked and reported: projects\..\..\x.txt becomes
         // projects/../../x.txt. Checking for "/" forms alone would miss the climb if these two
         // steps changed places.
         return Package({{"projects\\..\\..\\x.txt", "x"}});
       },
       kInvalid + "projects/../../x.txt"},
      {"leading slash",
       [] {
         return Package({{"/etc/x", "x"}});
       },
       kInvalid + "/etc/x"},
      {"UNC name through backslashes",
       [] {
         // The literal stands for \\server\share\x. After normalising it begins with "//", so it
         // is refused as an absolute name.
         return Package({{"\\\\server\\share\\x", "x"}});
       },
       kInvalid + "//server/share/x"},
      {"drive letter",
       [] {
         return Package({{"C:\\Windows\\x.dll", "x"}});
       },
       kInvalid + "C:/Windows/x.dll"},
      {"alternate data stream",
       [] {
         return Package({{"sessions/s.json:zone", "x"}});
       },
       kInvalid + "sessions/s.json:zone"},
      {"NUL byte, which would cut the name short on disk, shown escaped",
       [] {
         // The length is needed because the constructor would otherwise stop at the NUL and give
         // the valid name sessions/s.json. It counts 15 characters, the NUL and the 4 of ".txt",
         // 20 in all. The message shows the byte as the four characters \x00.
         return Package({{std::string("sessions/s.json\0.txt", 20), "x"}});
       },
       kInvalid + "sessions/s.json\\x00.txt"},
      {"a bad directory entry rejects too",
       [] {
         // Directory entries are left out of the index, but their names still go through the
         // check.
         return Package({{"../", ""}});
       },
       kInvalid + "../"},
      {"a bad name wins over a missing manifest",
       [] {
         // WriteArchive is used directly because Package would add a manifest. The archive has
         // both faults, and the first name is valid, so the check must go on to the second entry
         // and report it before the missing manifest.
         return ziptest::WriteArchive({{"a/b", "x"}, {"x/../y", "x"}});
       },
       kInvalid + "x/../y"},
      {"a bad name after the manifest",
       [] {
         // Finding the manifest must not end the check of names: here the bad one comes after it.
         return ziptest::WriteArchive({{"manifest.json", kManifest}, {"c:x", "x"}});
       },
       kInvalid + "c:x"},
      {"name flagged as UTF-8 but not, named as it reads",
       [] {
         // 0xE3 starts a three-byte UTF-8 sequence, but "." cannot continue it, so that single
         // byte reads as one U+FFFD and the name is refused.
         return Package({{"sessions/\xE3.json", "x"}});
       },
       kInvalid + "sessions/" + kFffd + ".json"},
      {"the same bytes without the flag open as code page 437",
       [] {
         std::string a = Package({{"sessions/\xE3.json", "x"}});
         // Without the flag the bytes are taken as code page 437, where every byte stands for a
         // character, so no name can be ill-formed. Only the flag differs from the row above.
         ClearUtf8Flag(a, 0);
         return a;
       },
       ""},
      {"encoded surrogates that compare equal to a real character",
       [] {
         // The second name encodes the surrogates D83D and DE00, the UTF-16 form of the same
         // emoji, as three bytes each. A decoder that let them pass would make both names equal.
         // Here each of the six bytes reads as its own U+FFFD, and the entry is refused as
         // invalid, not as a repeat.
         return Package({{"m/😀", "x"}, {"m/\xED\xA0\xBD\xED\xB8\x80", "y"}});
       },
       kInvalid + "m/" + kFffd + kFffd + kFffd + kFffd + kFffd + kFffd},
      // Fuzzing found two such names that read alike listed as one name twice. The archive
      // has a central record without a local header, which is now refused first; the rule
      // for such names is the row above.
      {"two ill-formed flagged names that read alike",
       [] {
         return testsupport::ReadAll(
             testsupport::SharedDir() /
             "testdata/fuzz-findings/package_open-utf8-flagged-invalid-names.zip");
       },
       kNoZip},
      {"directory entries only",
       [] {
         return ziptest::WriteArchive({{"projects/", ""}, {"projects/k/", ""}});
       },
       kNoManifest},
      {"manifest as a directory entry",
       [] {
         return ziptest::WriteArchive({{"manifest.json/", ""}});
       },
       kNoManifest},
      {"Manifest.json in other letter case",
       [] {
         return ziptest::WriteArchive({{"Manifest.json", kManifest}});
       },
       kNoManifest},
      {"package folder zipped again",
       [] {
         return ziptest::WriteArchive(
             {{"Paket/sessions/s.json", "{}"}, {"Paket/manifest.json", kManifest}});
       },
       kNoManifest},
      {"manifest stored as manifest.json with backslash folder",
       [] {
         // Normalising turns this into Paket/manifest.json, which is still below a folder and so
         // is not the manifest.
         return ziptest::WriteArchive({{"Paket\\manifest.json", kManifest}});
       },
       kNoManifest},
      {"manifest not JSON", [] { return WithManifest("{\"format\": "); }, kUnreadable},
      {"manifest an array", [] { return WithManifest("[]"); }, kUnreadable},
      {"manifest empty", [] { return WithManifest(""); }, kUnreadable},
      {"manifest with trailing data", [] { return WithManifest(kManifest + "x"); }, kUnreadable},
      {"manifest with byte-order mark", [] { return WithManifest("\xEF\xBB\xBF" + kManifest); },
       ""},
      {"format missing: nothing between the quotes",
       [] { return WithManifest(R"({"version": 1})"); }, "Unbekanntes Format „“."},
      {"format of another program",
       [] { return WithManifest(R"({"format": "Claude-Mappenzug"})"); },
       "Unbekanntes Format „Claude-Mappenzug“."},
      {"unknown format is checked before the version",
       [] { return WithManifest(R"({"format": "x", "version": 7})"); }, "Unbekanntes Format „x“."},
      {"version 2", [] { return WithManifest(R"({"format": "claude-mappenzug", "version": 2})"); },
       "Die Datei stammt von einer neueren Version (Format 2)."},
      {"version beyond 32 bits is still newer",
       [] { return WithManifest(R"({"format": "claude-mappenzug", "version": 99999999999})"); },
       "Die Datei stammt von einer neueren Version (Format 2147483647)."},
      {"version missing opens", [] { return WithManifest(R"({"format": "claude-mappenzug"})"); },
       ""},
      {"version 0 opens",
       [] { return WithManifest(R"({"format": "claude-mappenzug", "version": 0})"); }, ""},
      {"negative version opens",
       [] { return WithManifest(R"({"format": "claude-mappenzug", "version": -3})"); }, ""},
  };
  // EXPECT_EQ lets the loop go on after a failure, so one run reports every row that fails, each
  // by its name.
  for (const auto& row : rows) EXPECT_EQ(OpenError(row.make()), row.expected) << row.name;
}

TEST(PackageReader, DamagedArchivesRefused) {
  // Package puts the manifest after the entries it is given, so in the helpers below index 0 is
  // the session file and index 1 the manifest. Rows that change bytes work on a copy, which keeps
  // this archive intact for the others.
  const std::string valid = Package({{"sessions/s.json", "{\"a\": 1}"}});
  const OpenRow rows[] = {
      // Regression: the ZIP layer's bare texts named neither the file nor the problem.
      {"empty file", [] { return std::string(); }, "paket.zip ist leer."},
      {"random bytes", [] { return ziptest::Incompressible(5000); }, kNoZip},
      {"cut in the middle", [&] { return valid.substr(0, valid.size() / 2); }, kNoZip},
      {"end record cut short", [&] { return valid.substr(0, valid.size() - 3); }, kNoZip},
      {"damaged central header",
       [&] {
         std::string a = valid;
         // Overwrites the first byte of the record's signature, the "P" that ZIP records start
         // with, so the record is no longer recognised.
         a[CentralRecord(a, 1)] = 'X';
         return a;
       },
       kNoZip},
      {"damaged local header of the manifest",
       [&] {
         std::string a = valid;
         a[LocalHeader(a, 1)] = 'X';
         return a;
       },
       kNoZip},
      {"manifest CRC-32 mismatch",
       [&] {
         std::string a = valid;
         // Flipping one bit of the stored value makes sure that it differs from the real CRC-32,
         // while the data itself stays intact. Opening reads the manifest, so the mismatch shows
         // up without a call to ReadEntry.
         SetCrc(a, 1, Crc(a, 1) ^ 1);
         return a;
       },
       Damaged("manifest.json", kReadError)},
      {"manifest shorter than recorded",
       [&] {
         std::string a = valid;
         // One byte more than the data holds: the read runs out before it reaches the recorded
         // size. The next row records one byte less, which leaves data over and gives the other
         // reason.
         SetSize(a, 1, static_cast<std::uint32_t>(kManifest.size() + 1));
         return a;
       },
       Damaged("manifest.json", kStreamError)},
      {"manifest longer than recorded",
       [&] {
         std::string a = valid;
         SetSize(a, 1, static_cast<std::uint32_t>(kManifest.size() - 1));
         return a;
       },
       Damaged("manifest.json", kReadError)},
      {"manifest recorded as 2 GiB",
       [&] {
         std::string a = valid;
         // 2147483648, one more than a signed 32-bit integer can hold. The size is refused for
         // itself, so the message is not one of a damaged entry.
         SetSize(a, 1, 0x80000000u);
         return a;
       },
       "Eintrag zu groß zum Lesen (2,15 GB oder mehr): manifest.json"},
  };
  for (const auto& row : rows) EXPECT_EQ(OpenError(row.make()), row.expected) << row.name;
}

TEST(PackageReader, IndexOfNormalisedNames) {
  const auto package = OpenBytes(ziptest::WriteArchive({
      {"projects\\k\\x.jsonl", "transcript"},
      {"projects/k/", ""},
      {"projects/k/abc/b/c.txt", "c"},
      {"projects/k/abc/a.txt", "a"},
      {"projects/k/abc/B.txt", "B"},
      {"projects/k/abcd/z.txt", "z"},
      {"sessions/s.json", "first"},
      {"manifest.json", kManifest},
  }));
  EXPECT_EQ(package->ZipFile(), "paket.zip");
  // Comes from the text of kManifest, which shows that opening has already parsed the manifest.
  EXPECT_EQ(package->Manifest().SourceHome, "C:\\Users\\demo");

  EXPECT_TRUE(package->HasEntry("projects/k/x.jsonl"));
  EXPECT_FALSE(package->HasEntry("projects\\k\\x.jsonl"));  // names asked for are not normalised
  EXPECT_FALSE(package->HasEntry("Projects/k/x.jsonl"));
  EXPECT_FALSE(package->HasEntry("projects/k/"));  // directory entries are not indexed
  EXPECT_EQ(package->ReadEntry("projects/k/x.jsonl"), "transcript");

  EXPECT_EQ(package->ReadEntry("sessions/s.json"), "first");
  EXPECT_EQ(package->EntriesUnder("sessions/"), std::vector<std::string>{"sessions/s.json"});

  // Ordinal UTF-16 order: upper-case letters first.
  EXPECT_EQ(package->EntriesUnder("projects/k/abc/"),
            (std::vector<std::string>{"projects/k/abc/B.txt", "projects/k/abc/a.txt",
                                      "projects/k/abc/b/c.txt"}));
  // A prefix is text, not a folder.
  EXPECT_EQ(package->EntriesUnder("projects/k/abc").size(), 4u);
  // Prefixes are compared with letter case, and one that matches nothing gives an empty list, not
  // an error.
  EXPECT_EQ(package->EntriesUnder("projects/K/"), std::vector<std::string>{});
  // An empty prefix matches every indexed name: eight records were written and the one directory
  // entry is not indexed, which leaves seven.
  EXPECT_EQ(package->EntriesUnder("").size(), 7u);
}

TEST(PackageReader, EntriesUnderOrdersByUtf16CodeUnits) {
  // U+FF21 (fullwidth A) is one code unit above U+E000, but a character outside the BMP is two
  // surrogate units (0xD8xx) and sorts below both, although its UTF-8 bytes sort above.
  const auto package = Package({{"m/Ａ", ""}, {"m/😀", ""}, {"m/\xEE\x80\x80", ""}});
  // The first code units are 0xD83D, 0xE000 and 0xFF21, which gives the order expected here.
  // Sorting the UTF-8 bytes (F0, EE, EF) would put the emoji last, and the order in the archive
  // differs from both, so neither can pass by chance.
  EXPECT_EQ(OpenBytes(package)->EntriesUnder("m/"),
            (std::vector<std::string>{"m/😀", "m/\xEE\x80\x80", "m/Ａ"}));
}

TEST(PackageReader, NamesWithoutUtf8FlagGoThroughTheDecoder) {
  std::string archive = Package({{"sessions/\x81.json", "cp"}});
  // With the flag left on, the lone 0x81 would be ill-formed UTF-8 and the package would be
  // refused.
  ClearUtf8Flag(archive, 0);
  // Without a decoder of its own the reader takes code page 437: 0x81 is "ü".
  EXPECT_EQ(OpenBytes(archive)->ReadEntry("sessions/ü.json"), "cp");
  const auto decoded = TImportPackage::OpenStream(
      std::make_unique<TBufferInputStream>(archive), "p.zip",
      [](std::string_view raw) { return "decoded-" + std::string(raw.size(), '_'); });
  // The raw name has 15 bytes: 9 for "sessions/", 1 for 0x81 and 5 for ".json". Fifteen
  // underscores show that the decoder gets the bytes unconverted, since "ü" in UTF-8 would make
  // 16. The manifest is not listed here, so its name did not go through the decoder.
  EXPECT_EQ(decoded->EntriesUnder("decoded-"), std::vector<std::string>{"decoded-_______________"});
}

// Packages that different readers would read differently, or that would make one small file
// stand for any amount of data: refused on opening, naming what is wrong.
TEST(PackageReader, AmbiguousPackagesRefused) {
  const std::string session =
      R"({"sessionId": "local_a", "transcripts": [{"cliSessionId": "t", "projectKey": "k"}]})";
  const std::string manifest =
      R"({"format": "claude-mappenzug", "version": 1, "sessions": [)" + session + "]}";
  const OpenRow rows[] = {
      {"manifest twice",
       [] {
         // The added space keeps the second manifest valid JSON but makes its bytes differ, so the
         // refusal can only come from the repeated name.
         return ziptest::WriteArchive(
             {{"manifest.json", kManifest}, {"manifest.json", kManifest + std::string(" ")}});
       },
       "Der Eintrag „manifest.json“ kommt in paket.zip mehrmals vor."},
      // Regression: the export once wrote a shared transcript's file history for each session
      // that names it, and such packages could not be opened.
      {"the same bytes twice",
       [] {
         // A repeated name is accepted when the content is the same too, as every reader then gets
         // the same file. The next row shows that equal size and CRC-32 are not enough: the bytes
         // themselves must match.
         return Package({{"file-history/t/a@v1", "alt"}, {"file-history/t/a@v1", "alt"}});
       },
       ""},
      {"the same size and CRC-32, other bytes",
       [] {
         // "plumless" and "buckeroo" share their CRC-32.
         return Package({{"file-history/t/a@v1", "plumless"}, {"file-history/t/a@v1", "buckeroo"}});
       },
       "Der Eintrag „file-history/t/a@v1“ kommt in paket.zip mehrmals vor."},
      {"metadata twice",
       [] {
         return Package(
             {{"sessions/local_a.json", "{}"}, {"sessions/local_a.json", R"({"x": 1})"}});
       },
       "Der Eintrag „sessions/local_a.json“ kommt in paket.zip mehrmals vor."},
      {"transcript twice, once with backslashes",
       [] {
         // The names are compared after normalising, so the two spellings count as one entry.
         return Package(
             {{"projects/k/t.jsonl", "{}\n"}, {"projects\\k\\t.jsonl", "{\"evil\": 1}\n"}});
       },
       "Der Eintrag „projects/k/t.jsonl“ kommt in paket.zip mehrmals vor."},
      {"a directory entry may repeat",
       [] {
         return Package({{"projects/", ""}, {"projects/", ""}});
       },
       ""},
      {"session listed twice with different transcripts",
       [&] {
         // The same sessionId as above, but with transcript "u" in place of "t", so the two
         // listings contradict each other.
         const std::string other =
             R"({"sessionId": "local_a", "transcripts": [{"cliSessionId": "u", "projectKey": "k"}]})";
         return WithManifest(R"({"format": "claude-mappenzug", "version": 1, "sessions": [)" +
                             session + "," + other + "]}");
       },
       "Die Sitzung „local_a“ steht mehrmals in manifest.json."},
      {"session listed once opens", [&] { return WithManifest(manifest); }, ""},
      {"many records pointing at one companion file's data",
       [] {
         // One deflated file of zeros, then 39 more central records under the same folder that
         // point at its local header: 40 times its size from the space of one.
         std::string a =
             Package({{"projects/k/t/tool-results/f00.bin", std::string(1 << 20, '\0')}});
         const std::size_t central = CentralRecord(a, 0);
         // A central record has 46 fixed bytes followed by the name, whose length is stored at
         // offset 28. This record has nothing after its name, so the sum is its whole size.
         const std::size_t recordSize = 46 + ziptest::Get16(a, central + 28);
         const std::string record = a.substr(central, recordSize);
         // The end record takes 22 bytes when it has no comment, so this is where it starts and
         // where the central directory ends.
         const std::size_t end = a.size() - 22;
         std::string extra;
         for (int i = 1; i < 40; ++i) {
           std::string copy = record;
           char number[3];
           std::snprintf(number, sizeof number, "%02d", i);
           // The name closes the record, and its last six characters are "00.bin", so the two
           // digits start six from the end. The length stays the same and no other field of the
           // copy needs a change; its local header offset still points at the first file.
           copy.replace(recordSize - 6, 2, number);  // "f00.bin" becomes "f01.bin", ...
           extra += copy;
         }
         // The copies go between the last central record and the end record. Nothing before them
         // moves, so the stored start of the directory and the local header offsets stay right.
         a.insert(end, extra);
         // The insertion moved the end record, so its position is taken again. Its two entry
         // counts, at offsets 8 and 10, grow by 39 and the directory size at offset 12 by the
         // inserted bytes. The archive is then consistent in its structure, and opening gets as
         // far as the check for overlapping data.
         const std::size_t newEnd = a.size() - 22;
         ziptest::Put16(a, newEnd + 8,
                        static_cast<std::uint16_t>(ziptest::Get16(a, newEnd + 8) + 39));
         ziptest::Put16(a, newEnd + 10,
                        static_cast<std::uint16_t>(ziptest::Get16(a, newEnd + 10) + 39));
         ziptest::Put32(a, newEnd + 12,
                        static_cast<std::uint32_t>(ziptest::Get32(a, newEnd + 12) + extra.size()));
         return a;
       },
       "paket.zip ist beschädigt: Die Daten der Einträge „projects/k/t/tool-results/f00.bin“ und "
       "„projects/k/t/tool-results/f01.bin“ überlappen sich."},
      {"a record pointing at a later entry's local header",
       [] {
         std::string a = Package({{"projects/k/t/a.bin", "a"}, {"projects/k/t/b.bin", "b"}});
         // Offset 42 of a central record holds the position of its local header. Entry 1 is b.bin
         // and entry 2 the manifest, so b.bin now leads to a header that is intact but belongs to
         // another name. That is why the message differs from the one for a broken signature.
         ziptest::Put32(a, CentralRecord(a, 1) + 42, static_cast<std::uint32_t>(LocalHeader(a, 2)));
         return a;
       },
       "paket.zip ist beschädigt: Der lokale Zip-Header des Eintrags „projects/k/t/b.bin“ passt "
       "nicht "
       "zum zentralen Verzeichnis."},
  };
  for (const auto& row : rows) EXPECT_EQ(OpenError(row.make()), row.expected) << row.name;
}

struct ReadRow {
  const char* name;
  std::function<void(std::string&)> damage;  // applied to entry 1 of {a.txt, big.txt, manifest}
  std::string expected;                      // content, or the message
};

TEST(PackageReader, ReadEntryChecksSizeAndCrc) {
  // The length that the sizes in the rows refer to: 100001 is one byte too many and 99999 one too
  // few.
  const std::string content = ziptest::Compressible(100000);
  const ReadRow rows[] = {
      {"intact", [](std::string&) {}, content},
      {"CRC-32 mismatch", [](std::string& a) { SetCrc(a, 1, Crc(a, 1) ^ 0x80000000u); },
       Damaged("big.txt", kReadError)},
      {"data end before the recorded size", [](std::string& a) { SetSize(a, 1, 100001); },
       Damaged("big.txt", kStreamError)},
      {"more data than recorded never come out", [](std::string& a) { SetSize(a, 1, 99999); },
       Damaged("big.txt", kReadError)},
      {"just below 2 GiB: refused by the data, without reserving the size",
       [](std::string& a) { SetSize(a, 1, 0x7FFFFFFFu); }, Damaged("big.txt", kStreamError)},
      {"2 GiB refused before reading", [](std::string& a) { SetSize(a, 1, 0x80000000u); },
       "Eintrag zu groß zum Lesen (2,15 GB oder mehr): big.txt"},
      {"4 GiB - 1 refused before reading", [](std::string& a) { SetSize(a, 1, 0xFFFFFFFFu); },
       "Eintrag zu groß zum Lesen (2,15 GB oder mehr): big.txt"},
  };
  for (const auto& row : rows) {
    std::string archive = Package({{"a.txt", "small"}, {"big.txt", content}});
    row.damage(archive);
    // Opening must succeed in every row, since it does not read the data of big.txt. The damage
    // shows only in ReadEntry.
    const auto package = OpenBytes(archive);
    std::string got;
    const std::string error =
        testsupport::MessageOf([&] { got = package->ReadEntry("big.txt"); }, "");
    // An empty error means that the read returned, and then the content is compared. Data returned
    // in spite of the damage would therefore fail the row as well.
    EXPECT_EQ(error.empty() ? got : error, row.expected) << row.name;
    // A failed read leaves the package usable.
    EXPECT_EQ(package->ReadEntry("a.txt"), "small") << row.name;
  }
}

TEST(PackageReader, HugeZip64SizeRefusedBeforeReading) {
  // Sizes from the Zip64 extra field: 2^40 bytes recorded for a few bytes of data.
  std::string archive = ziptest::WriteArchive({{"big.txt", "abc"}, {"manifest.json", kManifest}},
                                              {.Zip64Threshold = 1});
  // The central record and the local header agree, as they must for the reader to open it.
  const std::size_t central = CentralRecord(archive, 0);
  const std::size_t local = LocalHeader(archive, 0);
  // In both places the extra field follows the name. The central record has 46 fixed bytes and the
  // name length at offset 28, the local header 30 fixed bytes and the length at offset 26.
  for (const std::size_t extra : {central + 46 + ziptest::Get16(archive, central + 28),
                                  local + 30 + ziptest::Get16(archive, local + 26)}) {
    // Stops the test if another field comes first, because the write below would then change
    // unrelated bytes.
    ASSERT_EQ(ziptest::Get16(archive, extra), 1);  // the Zip64 field, uncompressed size first
    // Skips the field's two-byte identifier and two-byte length to reach the uncompressed size.
    ziptest::Put64(archive, extra + 4, std::uint64_t{1} << 40);
  }
  // The huge size does not keep the package from opening; only reading the entry is refused.
  const auto package = OpenBytes(archive);
  EXPECT_THROW_MSG(package->ReadEntry("big.txt"), TError,
                   "Eintrag zu groß zum Lesen (2,15 GB oder mehr): big.txt");
}

TEST(PackageReader, MissingEntry) {
  const auto package = OpenBytes(Package({{"a.txt", "a"}}));
  EXPECT_FALSE(package->HasEntry("b.txt"));
  // Asking with HasEntry just answers no, while reading an absent name throws and names the entry.
  EXPECT_THROW_MSG(package->ReadEntry("b.txt"), TError, "Eintrag fehlt in der ZIP-Datei: b.txt");
}

}  // namespace
