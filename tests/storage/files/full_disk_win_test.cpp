// The writers on a file system that fills up while they write: the system takes part of a
// write and reports success, and refuses only the next one. Every writer must go on to that
// refusal and report it, never the success of the short write. The file system is a small
// one that tests/storage/full_disk_test.sh mounts and names in MZ_FULL_DISK.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "base/error.h"
#include "storage/files/file_stream.h"
#include "storage/files/fs.h"
#include "storage/files/tree_writer.h"
#include "tests/storage/win_util.h"
#include "tests/support/test_helpers.h"

namespace {

using testsupport::MessageOf;
using wintest::Exists;
using wintest::PutFile;
using wintest::SystemText;

TEST(FullDisk, EveryWriterReportsTheFullDisk) {
  const char* disk = std::getenv("MZ_FULL_DISK");
  if (disk == nullptr) GTEST_SKIP() << "needs the small file system of full_disk_test.sh";
  const std::string full = disk;
  // More than the file system holds, written in one call.
  const std::string bytes(3 << 20, 'x');
  testsupport::TempDir temp;
  const std::string source = temp.Str() + "\\original.jsonl";
  PutFile(source, bytes);
  struct Row {
    const char* name;
    std::string target;
    std::function<void(const std::string&)> write;
  };
  const Row rows[] = {
      {"tree writer", full + "\\projects\\t.jsonl",
       [&](const std::string& target) {
         TTreeWriter writer;
         writer.WriteBytes(target, bytes);
       }},
      {"file stream", full + "\\paket.zip",
       [&](const std::string& target) {
         TFileOutputStream out(target);
         out.Write(bytes.data(), bytes.size());
         out.Close({.ToDisk = true});
       }},
      {"backup copy", full + "\\backups\\t.jsonl",
       [&](const std::string& target) { CopyFileAtomic(source, target); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(MessageOf([&] { row.write(row.target); }),
              row.target + " kann nicht geschrieben werden: " + SystemText(ERROR_DISK_FULL));
    EXPECT_FALSE(Exists(TemporaryName(row.target)));
    RemoveFile(row.target);
  }
}

}  // namespace
