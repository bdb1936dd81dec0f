// The Win32 building blocks under Wine: environment, full paths, the system's error texts,
// Windows' letter case of names, and the handle owner.
#include <gtest/gtest.h>

#include "system/environment.h"
#include "system/handle_win.h"
#include "system/os_error.h"
#include "system/path_case.h"
#include "tests/storage/win_util.h"
#include "tests/support/test_helpers.h"

namespace {

TEST(System, GetEnvReturnsValuesWhole) {
  wintest::TEnvGuard env;
  // Far longer than a MAX_PATH buffer, so a value cut to a fixed size would show.
  const std::string longValue(5000, 'v');
  env.Set("MZ_TEST_LEER", "");
  env.Set("MZ_TEST_LANG", longValue.c_str());
  env.Set("MZ_TEST_BLANKS", "  C:\\Users\\Jürgen  ");
  // Removed rather than set empty; GetEnv is expected to give the same empty string for both.
  env.Set("MZ_TEST_FEHLT", nullptr);
  EXPECT_EQ(GetEnv("MZ_TEST_LEER"), "");
  EXPECT_EQ(GetEnv("MZ_TEST_LANG"), longValue);
  EXPECT_EQ(GetEnv("MZ_TEST_BLANKS"), "  C:\\Users\\Jürgen  ");
  EXPECT_EQ(GetEnv("MZ_TEST_FEHLT"), "");
}

TEST(System, FullPathResolvesAgainstTheCurrentFolder) {
  testsupport::TempDir temp;
  const std::string base = temp.Str();
  // The current folder belongs to the whole process, and Windows does not delete a folder that is
  // current, so it is put back before temp is destroyed.
  wchar_t previous[MAX_PATH];
  ::GetCurrentDirectoryW(MAX_PATH, previous);
  ASSERT_TRUE(::SetCurrentDirectoryW(ToWide(base).c_str()));
  struct Row {
    const char* name;
    std::string given;
    std::string expected;
  };
  // The temporary folder is empty, so resolving must work on the text alone: in the third row
  // \"a\" does not exist, yet \"..\" cancels it and leaves base\\b.zip.
  const Row rows[] = {
      {"plain name", "paket.zip", base + "\\paket.zip"},
      {"relative folder and forward slash", "sub/Paket.ZIP", base + "\\sub\\Paket.ZIP"},
      {"dot segments", ".\\a\\..\\b.zip", base + "\\b.zip"},
      {"umlaut", "Übertragung.zip", base + "\\Übertragung.zip"},
      {"full path stays", "C:\\x\\y.zip", "C:\\x\\y.zip"},
      {"empty stays empty", "", ""},
  };
  // EXPECT rather than ASSERT, so a failing row still reaches the restoring call below.
  for (const auto& row : rows) EXPECT_EQ(FullPath(row.given), row.expected) << row.name;
  ::SetCurrentDirectoryW(previous);
}

TEST(System, OsErrorTextIsTheSystemsOwn) {
  EXPECT_EQ(OsErrorText(ERROR_FILE_NOT_FOUND), wintest::SystemText(ERROR_FILE_NOT_FOUND));
  // SystemText trims full stops itself; this checks the ending without relying on that helper.
  EXPECT_FALSE(OsErrorText(ERROR_FILE_NOT_FOUND).ends_with("."));
}

TEST(System, PathCaseKeyComparesAsWindowsDoes) {
  EXPECT_EQ(PathCaseKey("projects\\C--src-App\\t.jsonl"),
            PathCaseKey("PROJECTS\\c--SRC-app\\T.JSONL"));
  // Letters beyond ASCII must fold as well.
  EXPECT_EQ(PathCaseKey("Bücher"), PathCaseKey("BÜCHER"));
  EXPECT_NE(PathCaseKey("a-b"), PathCaseKey("a_b"));
  EXPECT_EQ(PathCaseKey(""), "");
}

TEST(System, HandlePutClosesTheOldHandleFirst) {
  testsupport::TempDir temp;
  const std::wstring file = wintest::Long(temp.Str() + "\\datei.txt");
  // Declared after temp and so destroyed before it: the file is closed by the time the folder is
  // removed.
  TFileHandle handle(
      ::CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  ASSERT_TRUE(handle);
  // Opened without sharing: a second open succeeds only once Put has closed the first.
  HANDLE* slot = handle.Put();
  *slot = ::CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  // Were the first handle still open, the second CreateFileW would fail with a sharing violation
  // and store INVALID_HANDLE_VALUE through slot.
  EXPECT_TRUE(handle);
}

}  // namespace
