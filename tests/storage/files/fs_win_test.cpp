// The file-system helpers on real folders under Wine: extended-length paths, atomic writes,
// listing, sizing, copying, and the messages with the system's own error text.
#include <gtest/gtest.h>

#include "base/error.h"
#include "storage/files/file_stream.h"
#include "storage/files/fs.h"
#include "tests/storage/win_util.h"
#include "tests/support/test_helpers.h"

namespace {

using wintest::Exists;
using wintest::GetFile;
using wintest::PutFile;
using wintest::SystemText;

using testsupport::MessageOf;

// Each test builds its own temporary folder, runs the helpers on it and checks the outcome partly
// with the helpers themselves, partly with the wintest functions or direct Win32 calls. Failures
// are caught as text: MessageOf runs the action, and the whole message is compared, its end taken
// from SystemText for the expected error code. Handles opened directly stand in for another
// program that holds or writes a file. Listings are sorted before comparing, so no test relies on
// the order in which the system returns names.
std::vector<std::string> Sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

// A folder path of more than 300 characters below the temporary folder.
std::string DeepFolder(const testsupport::TempDir& temp) {
  std::string path = temp.Str();
  // Each round adds 26 characters, 27 once the number has two digits. From a start of 40, ten
  // rounds give exactly 300, which is not yet enough, and the eleventh gives 327. Every single
  // name stays short; only the whole path is long.
  for (int i = 0; path.size() <= 300; ++i) path += "\\Ordner-mit-langem-Namen-" + std::to_string(i);
  return path;
}

TEST(FileSystem, EverythingWorksBelowLongPaths) {
  testsupport::TempDir temp;
  const std::string deep = DeepFolder(temp);
  // This is the top folder of the chain, the one made with i = 0, so the text must stay in step
  // with DeepFolder. Declared after temp, it is destroyed before it.
  const wintest::TTreeCleanup cleanup(temp.Str() + "\\Ordner-mit-langem-Namen-0");
  // Windows' usual limit is 260 characters. Below it the rest would pass without the
  // extended-length form, so a shorter path stops the test.
  ASSERT_GT(deep.size(), 300u);
  // Nothing of the chain exists yet, so one call has to make every level down to sub.
  EnsureFolder(deep + "\\sub");
  EXPECT_TRUE(IsFolder(deep + "\\sub"));

  const std::string file = deep + "\\sub\\Sitzung.json";
  PutFile(file, "{\"a\":1}");
  EXPECT_TRUE(IsFile(file));
  EXPECT_EQ(ReadFileBytes(file), "{\"a\":1}");

  std::vector<std::string> files, folders;
  // The listing gives bare names, not paths, although the folder was named by its full path.
  ListFolder(deep + "\\sub", &files, &folders);
  EXPECT_EQ(files, std::vector<std::string>{"Sitzung.json"});
  EXPECT_TRUE(folders.empty());
  // The text {"a":1} has 7 bytes. For a folder the sizes of the files below it are added up, here
  // through sub; for a file it is the file's own size.
  EXPECT_EQ(PathSize(deep), 7);
  EXPECT_EQ(PathSize(file), 7);

  // The folder Kopie does not exist; CopyFileTo has to make it.
  const std::string copy = deep + "\\Kopie\\x.json";
  CopyFileTo(file, copy);
  EXPECT_EQ(GetFile(copy), "{\"a\":1}");
  // Original and copy count 7 bytes each, so this must come before the original is removed.
  EXPECT_EQ(PathSize(temp.Str()), 14);

  RemoveFile(file);
  EXPECT_FALSE(Exists(file));
  EXPECT_FALSE(IsFile(file));
}

TEST(FileSystem, AttributesOfMissingAndRelativePaths) {
  testsupport::TempDir temp;
  PutFile(temp.Str() + "\\f.txt", "x");
  // A missing path is answered with a value, not with an exception.
  EXPECT_EQ(PathAttributes(temp.Str() + "\\missing"), kInvalidAttributes);
  EXPECT_TRUE(IsFile(temp.Str() + "\\f.txt"));
  EXPECT_FALSE(IsFolder(temp.Str() + "\\f.txt"));
  EXPECT_TRUE(IsFolder(temp.Str()));
  EXPECT_FALSE(IsFile(temp.Str()));
  // A relative path becomes an invalid extended path and counts as missing.
  EXPECT_FALSE(IsFile("f.txt"));
  // Forward slashes are accepted.
  std::string slashed = temp.Str() + "/f.txt";
  // The extended-length form knows no forward slash as a separator, so the helper has to convert
  // it before asking the system.
  EXPECT_TRUE(IsFile(slashed));
}

TEST(FileSystem, EnsureFolder) {
  testsupport::TempDir temp;
  const std::string base = temp.Str();
  // An empty path, a drive root and a bare drive leave nothing to make. These calls pass by not
  // throwing.
  EnsureFolder("");
  EnsureFolder("C:\\");
  EnsureFolder("C:");
  EnsureFolder(base);  // exists already
  wintest::MakeFolder(base + "\\a");
  // Only a exists: b and c are both made, and the closing backslash does not count as a further,
  // empty name.
  EnsureFolder(base + "\\a\\b\\c\\");
  EXPECT_TRUE(IsFolder(base + "\\a\\b"));
  EXPECT_TRUE(IsFolder(base + "\\a\\b\\c"));
}

TEST(FileSystem, MessagesEndInTheSystemsText) {
  testsupport::TempDir temp;
  const std::string base = temp.Str();
  PutFile(base + "\\datei", "x");
  PutFile(base + "\\target.json", "alt");

  struct Row {
    const char* name;
    // The call is stored rather than made here, so that it throws inside MessageOf.
    std::function<void()> action;
    std::string expected;
  };
  // The first row's message names the folder without its closing backslash. In the second row the
  // target folder neu is missing too, yet the message names the source and says that the file, not
  // the path, was not found.
  const Row rows[] = {
      {"folder below a file", [&] { EnsureFolder(base + "\\datei\\sub\\"); },
       "Ordner " + base +
           "\\datei\\sub kann nicht angelegt werden: " + SystemText(ERROR_PATH_NOT_FOUND)},
      {"copy of a missing source", [&] { CopyFileTo(base + "\\fehlt.txt", base + "\\neu\\x.txt"); },
       base + "\\fehlt.txt kann nicht kopiert werden: " + SystemText(ERROR_FILE_NOT_FOUND)},
      {"reading a missing file", [&] { ReadFileBytes(base + "\\fehlt.txt"); },
       "Datei " + base +
           "\\fehlt.txt kann nicht geöffnet werden: " + SystemText(ERROR_FILE_NOT_FOUND)},
  };
  for (const auto& row : rows) EXPECT_EQ(MessageOf(row.action), row.expected) << row.name;
}

// The handle shares reading and writing but not deletion, which Windows asks for when a file is
// replaced. The copy therefore fails at its last step, and the old content must survive.
TEST(FileSystem, FailedAtomicCopyLeavesTheTargetAsItWas) {
  testsupport::TempDir temp;
  const std::string target = temp.Str() + "\\ziel.json";
  const std::string source = temp.Str() + "\\neu.json";
  PutFile(target, "alt");
  PutFile(source, "neu");

  // Another program holds the target open without allowing it to be replaced.
  HANDLE lock =
      ::CreateFileW(wintest::Long(target).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
  // Without the lock the copy would succeed and there would be no message to check.
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  const std::string message = MessageOf([&] { CopyFileAtomic(source, target); });
  ::CloseHandle(lock);
  const std::string prefix = target + " kann nicht geschrieben werden: ";
  // Either code may come back for a target held open, so both are accepted.
  EXPECT_TRUE(message == prefix + SystemText(ERROR_ACCESS_DENIED) ||
              message == prefix + SystemText(ERROR_SHARING_VIOLATION))
      << message;
  EXPECT_EQ(GetFile(target), "alt");
  // The suffix is written out here, which ties the test to the temporary name itself and not just
  // to TemporaryName.
  EXPECT_FALSE(Exists(target + ".mz-tmp"));
}

// A backup copy of a read-only original is a plain file with the original's content and time:
// one that kept the attribute could be neither flushed nor removed again, and its temporary
// file would stay behind.
TEST(FileSystem, AtomicCopyOfAReadOnlyFileIsAPlainFile) {
  testsupport::TempDir temp;
  const wintest::TTreeCleanup cleanup(temp.Str() + "\\original");
  const std::string source = temp.Str() + "\\original\\t.jsonl";
  const std::string copy = temp.Str() + "\\sicherung\\projects\\t.jsonl";
  const std::string content = "lokal\n" + std::string(3 << 20, 'x');
  PutFile(source, content);
  const FILETIME earlier{0x69050000, 0x01D5C036};  // 1 January 2020
  {
    HANDLE h = ::CreateFileW(wintest::Long(source).c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr,
                             OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // Only the time of the last write is set; the null arguments leave creation and access time
    // alone.
    ASSERT_TRUE(::SetFileTime(h, nullptr, nullptr, &earlier));
    ::CloseHandle(h);
  }
  wintest::SetReadOnly(source);

  // Neither sicherung nor projects exists below the temporary folder, so the atomic copy has to
  // make both.
  CopyFileAtomic(source, copy);
  // Comparing inside EXPECT_TRUE keeps a failure from printing two texts of 3 MiB.
  EXPECT_TRUE(GetFile(copy) == content);
  EXPECT_EQ(wintest::Attributes(copy) & FILE_ATTRIBUTE_READONLY, 0u);
  EXPECT_FALSE(Exists(TemporaryName(copy)));
  WIN32_FILE_ATTRIBUTE_DATA data{};
  ASSERT_TRUE(::GetFileAttributesExW(wintest::Long(copy).c_str(), GetFileExInfoStandard, &data));
  // The times must agree exactly; CompareFileTime gives 0 only for equal values.
  EXPECT_EQ(::CompareFileTime(&data.ftLastWriteTime, &earlier), 0);
  EXPECT_TRUE(wintest::IsReadOnly(source)) << "the original is not the copy's to change";
}

TEST(FileSystem, ListFolderAndPathSize) {
  testsupport::TempDir temp;
  const std::string base = temp.Str();
  PutFile(base + "\\a.txt", "12345");
  PutFile(base + "\\.versteckt", "123");
  PutFile(base + "\\sub\\tief\\b.bin", std::string(1000, 'b'));
  PutFile(base + "\\sub\\c", "");
  wintest::MakeFolder(base + "\\leer");

  // The list starts with an entry to show that ListFolder appends and does not clear.
  std::vector<std::string> files{"schon da"}, folders;
  ListFolder(base, &files, &folders);
  EXPECT_EQ(Sorted(files), (std::vector<std::string>{".versteckt", "a.txt", "schon da"}));
  EXPECT_EQ(Sorted(folders), (std::vector<std::string>{"leer", "sub"}));
  std::vector<std::string> onlyFolders;
  // A null list means that this kind of entry is not wanted.
  ListFolder(base, nullptr, &onlyFolders);
  EXPECT_EQ(onlyFolders.size(), 2u);
  // A missing folder adds nothing and does not throw, so files keeps its three names.
  ListFolder(base + "\\fehlt", &files, &folders);
  EXPECT_EQ(files.size(), 3u);

  // 5 + 3 + 1000 + 0 bytes: the hidden-looking name and the file two levels down count, the empty
  // file adds nothing.
  EXPECT_EQ(PathSize(base), 1008);
  EXPECT_EQ(PathSize(base + "\\sub"), 1000);
  EXPECT_EQ(PathSize(base + "\\leer"), 0);
  EXPECT_EQ(PathSize(base + "\\fehlt"), 0);
  // By default a missing folder looks like an empty one; MustExist turns the same case into an
  // error.
  EXPECT_EQ(ListFolderEntries(base + "\\fehlt").size(), 0u);
  EXPECT_EQ(
      MessageOf([&] { ListFolderEntries(base + "\\fehlt", {.MustExist = true}); }),
      "Ordner " + base + "\\fehlt kann nicht gelesen werden: " + SystemText(ERROR_PATH_NOT_FOUND));
}

TEST(FileSystem, CopyFile) {
  testsupport::TempDir temp;
  const std::string base = temp.Str();
  PutFile(base + "\\src\\a.txt", "neu");
  CopyFileTo(base + "\\src\\a.txt", base + "\\kopie\\neu\\a.txt");
  EXPECT_EQ(GetFile(base + "\\kopie\\neu\\a.txt"), "neu");
}

TEST(FileSystem, ReadingAFileThatClaudeKeepsWriting) {
  testsupport::TempDir temp;
  const std::string file = temp.Str() + "\\laufend.jsonl";
  PutFile(file, "zeile 1\n");
  HANDLE writer =
      ::CreateFileW(wintest::Long(file).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  // The writer is still open, so the read works only if the reader's own open allows others to
  // write; otherwise Windows reports a sharing violation.
  EXPECT_EQ(ReadFileBytes(file), "zeile 1\n");
  // Exactly the first read's size: the end shows only in the next read.
  const std::string block(65536, 'b');
  PutFile(temp.Str() + "\\block", block);
  EXPECT_EQ(ReadFileBytes(temp.Str() + "\\block"), block);
  TFileInputStream in(file);
  // Seven characters and the line feed, asked for while the writer still holds the file.
  EXPECT_EQ(in.Size(), 8u);
  ::CloseHandle(writer);
}

// Unlike FormatSizeWith, FormatSize is given no separator, so the commas expected here depend on
// the regional settings of the process.
TEST(FileSystem, FormatSizeUsesTheUsersDecimalSeparator) {
  // ctest runs the programs with German regional settings.
  EXPECT_EQ(FormatSize(999), "999 Byte");
  EXPECT_EQ(FormatSize(1499), "1 KB");
  EXPECT_EQ(FormatSize(1500), "2 KB");
  EXPECT_EQ(FormatSize(999999), "1000 KB");
  EXPECT_EQ(FormatSize(1000000), "1,0 MB");
  EXPECT_EQ(FormatSize(999960000), "1000,0 MB");
  EXPECT_EQ(FormatSize(1234567890), "1,23 GB");
}

}  // namespace
