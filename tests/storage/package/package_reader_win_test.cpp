// The package file under Wine: opened through its path and locked against writing while the
// package lives, entries extracted to real folders, and names in the system's OEM code page.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "base/error.h"
#include "base/stream.h"
#include "storage/package/package_reader.h"
#include "tests/storage/package_fixture.h"
#include "tests/storage/win_util.h"
#include "tests/support/test_helpers.h"

namespace {

using namespace packagetest;
using wintest::GetFile;
using wintest::PutFile;
using wintest::SystemText;

constexpr const char* kReadError = "Fehler beim Lesen der ZIP-Datei";
constexpr const char* kStreamError = "Stream-Lesefehler";

using testsupport::MessageOf;

// The error of opening the file for writing as another program would, or 0 when it could.
DWORD WriteOpenError(const std::string& path) {
  HANDLE h = ::CreateFileW(wintest::Long(path).c_str(), GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return ::GetLastError();
  ::CloseHandle(h);
  return 0;
}

TEST(PackageFile, LockedAgainstWritingWhileOpen) {
  testsupport::TempDir temp;
  // A non-ASCII name in a folder whose path passes 260 characters.
  std::string folder = temp.Str();
  while (folder.size() <= 280) folder += "\\Übergabe-Ordner-mit-langem-Namen";
  const wintest::TTreeCleanup cleanup(temp.Str() + "\\Übergabe-Ordner-mit-langem-Namen");
  const std::string file = folder + "\\Claude-Sitzungen-Jörg.zip";
  PutFile(file, Package({{"sessions/s.json", "{}"}}));
  {
    const auto package = TImportPackage::Open(file);
    EXPECT_EQ(package->ZipFile(), file);
    EXPECT_EQ(WriteOpenError(file), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_FALSE(::DeleteFileW(wintest::Long(file).c_str()));
    // Other programs may still read it.
    EXPECT_EQ(GetFile(file).substr(0, 2), "PK");
    EXPECT_EQ(package->ReadEntry("sessions/s.json"), "{}");
  }
  EXPECT_EQ(WriteOpenError(file), 0u);
}

TEST(PackageFile, FailedOpenLeavesNoOpenFile) {
  testsupport::TempDir temp;
  const std::string rows[][2] = {
      {"version 2", Package({}, R"({"format": "claude-mappenzug", "version": 2})")},
      {"no manifest", ziptest::WriteArchive({{"a.txt", "a"}})},
      {"invalid name", Package({{"../a.txt", "a"}})},
      {"random bytes", ziptest::Incompressible(3000)},
  };
  for (const auto& [name, bytes] : rows) {
    const std::string file = temp.Str() + "\\paket.zip";
    PutFile(file, bytes);
    EXPECT_THROW(TImportPackage::Open(file), TError) << name;
    EXPECT_TRUE(::DeleteFileW(wintest::Long(file).c_str())) << name;
  }
}

TEST(PackageFile, FileThatCannotBeOpened) {
  testsupport::TempDir temp;
  const std::string missing = temp.Str() + "\\fehlt.zip";
  EXPECT_EQ(
      MessageOf([&] { TImportPackage::Open(missing); }),
      "Datei " + missing + " kann nicht geöffnet werden: " + SystemText(ERROR_FILE_NOT_FOUND));
  // A file that another program has open for writing cannot be locked.
  const std::string busy = temp.Str() + "\\offen.zip";
  PutFile(busy, Package({}));
  HANDLE writer =
      ::CreateFileW(wintest::Long(busy).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  EXPECT_EQ(
      MessageOf([&] { TImportPackage::Open(busy); }),
      "Datei " + busy + " kann nicht geöffnet werden: " + SystemText(ERROR_SHARING_VIOLATION));
  ::CloseHandle(writer);
}

TEST(PackageFile, NamesWithoutUtf8FlagInTheOemCodePage) {
  ASSERT_EQ(::GetOEMCP(), 850u) << "the tests run with a German locale";
  testsupport::TempDir temp;
  // 0x9B is "ø" in code page 850 but "¢" in code page 437.
  std::string archive = Package({{"sessions/\x9B.json", "oem"}});
  ClearUtf8Flag(archive, 0);
  const std::string file = temp.Str() + "\\paket.zip";
  PutFile(file, archive);
  EXPECT_EQ(TImportPackage::Open(file)->ReadEntry("sessions/ø.json"), "oem");
}

// The copy stream the import writes files from: exactly Size bytes, size and CRC-32 checked.
class CopyEntry : public ::testing::Test {
protected:
  // Opens a package of a.txt, the entry under test as "e" and the manifest.
  std::unique_ptr<TImportPackage> OpenWith(const std::string& content,
                                           const std::function<void(std::string&)>& damage = {}) {
    std::string archive = Package({{"a.txt", "aaa"}, {"e", content}});
    if (damage) damage(archive);
    const std::string file = temp.Str() + "\\paket.zip";
    PutFile(file, archive);
    return TImportPackage::Open(file);
  }
  // What a copy of the entry gets, read in pieces as the import reads it.
  static std::string CopyOf(TImportPackage& package, std::string_view name) {
    TImportPackage::TEntryStream entry = package.OpenEntry(name);
    std::string copy;
    std::string piece(65536, '\0');
    for (std::int64_t left = entry.Size; left > 0;) {
      const auto want = static_cast<std::size_t>(std::min<std::int64_t>(left, 65536));
      ReadExact(*entry.Stream, piece.data(), want);
      copy.append(piece, 0, want);
      left -= static_cast<std::int64_t>(want);
    }
    return copy;
  }
  testsupport::TempDir temp;
};

TEST_F(CopyEntry, GivesTheContent) {
  const std::string content = ziptest::Incompressible(3 * 1048576 + 17);
  EXPECT_EQ(CopyOf(*OpenWith(content), "e"), content);
  EXPECT_EQ(CopyOf(*OpenWith(""), "e"), "");
}

// Regression: of two entries with one name the later one was taken, where other readers take
// the first; such a package is refused, naming the entry and the file.
TEST_F(CopyEntry, RepeatedNameRefusesThePackage) {
  const std::string file = temp.Str() + "\\paket.zip";
  PutFile(file, Package({{"d.txt", "first"}, {"d.txt", "second"}}));
  EXPECT_EQ(MessageOf([&] { TImportPackage::Open(file); }),
            "Der Eintrag „d.txt“ kommt in " + file + " mehrmals vor.");
}

struct DamageRow {
  const char* name;
  std::string content;
  std::function<void(std::string&)> damage;  // entry 1 is the one copied
  std::string expected;
};

// Regression: the copy used to take whatever it had read, a CRC-32 mismatch included.
TEST_F(CopyEntry, DamagedEntryFailsTheCopy) {
  const std::string content = ziptest::Compressible(200000);
  const DamageRow rows[] = {
      {"CRC-32 mismatch", content, [](std::string& a) { SetCrc(a, 1, Crc(a, 1) ^ 1); }, kReadError},
      {"CRC-32 mismatch of an empty entry", "", [](std::string& a) { SetCrc(a, 1, 1); },
       kReadError},
      {"data end before the recorded size", content, [](std::string& a) { SetSize(a, 1, 200001); },
       kStreamError},
      {"more data than recorded", content, [](std::string& a) { SetSize(a, 1, 199999); },
       kReadError},
      {"data recorded as empty", content, [](std::string& a) { SetSize(a, 1, 0); }, kReadError},
      {"recorded size 4 GiB - 1", content, [](std::string& a) { SetSize(a, 1, 0xFFFFFFFEu); },
       kStreamError},
  };
  // A failure names the entry and the package.
  const std::string damaged = "Eintrag „e“ in " + temp.Str() + "\\paket.zip ist beschädigt: ";
  for (const auto& row : rows) {
    const auto package = OpenWith(row.content, row.damage);
    EXPECT_EQ(MessageOf([&] { CopyOf(*package, "e"); }), damaged + row.expected) << row.name;
    // The package stays usable.
    EXPECT_EQ(package->ReadEntry("a.txt"), "aaa") << row.name;
  }
  // A damaged local header is found when the package is opened, before anything is copied.
  EXPECT_EQ(
      MessageOf([&] { OpenWith(content, [](std::string& a) { a[LocalHeader(a, 1)] = 'X'; }); }),
      temp.Str() + "\\paket.zip ist keine ZIP-Datei oder unvollständig.");
}

TEST_F(CopyEntry, SizeNoFileCanHaveIsRefused) {
  std::string archive =
      ziptest::WriteArchive({{"e", "abc"}, {"manifest.json", kManifest}}, {.Zip64Threshold = 1});
  // In the central record and the local header alike, as the reader requires.
  const std::size_t central = CentralRecord(archive, 0);
  const std::size_t local = LocalHeader(archive, 0);
  ziptest::Put64(archive, central + 46 + ziptest::Get16(archive, central + 28) + 4,
                 0x8000000000000001u);
  ziptest::Put64(archive, local + 30 + ziptest::Get16(archive, local + 26) + 4,
                 0x8000000000000001u);
  const std::string file = temp.Str() + "\\paket.zip";
  PutFile(file, archive);
  const auto package = TImportPackage::Open(file);
  EXPECT_EQ(MessageOf([&] { package->OpenEntry("e"); }),
            "Eintrag „e“ in " + file + " ist beschädigt: " + kReadError);
}

TEST_F(CopyEntry, MissingEntry) {
  const auto package = OpenWith("x");
  EXPECT_EQ(MessageOf([&] { package->OpenEntry("E"); }), "Eintrag fehlt in der ZIP-Datei: E");
}

}  // namespace
