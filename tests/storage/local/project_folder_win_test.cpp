// Finding the project folder of a long working-folder path among the real project folders.
#include <gtest/gtest.h>

#include <filesystem>

#include "paths/project_key.h"
#include "storage/local/locations.h"
#include "storage/local/project_folder.h"
#include "tests/storage/import_tree.h"
#include "tests/storage/win_util.h"
#include "tests/support/test_helpers.h"

namespace {

std::string TranscriptIn(const std::string& cwd) {
  return R"({"type":"summary"})"
         "\n"
         R"({"type":"user","cwd":")" +
         importtest::Escaped(cwd) + "\"}\n";
}

TEST(ProjectFolder, LongKeysTakeOnlyTheirOwnFolder) {
  testsupport::TempDir temp;
  TLocations loc;
  loc.ConfigDir = temp.Str() + "\\config";
  const std::string projects = loc.ProjectsDir() + "\\";
  const std::string shortPath = "C:\\Work\\demo";
  const std::string longPath = "C:\\" + std::string(259, 'a');
  const std::string claude = ClaudeProjectKey(longPath);
  ASSERT_EQ(claude.size(), 201 + ProjectKeyHash(longPath).size());

  // No projects folder yet: Claude's name.
  EXPECT_EQ(ResolveProjectKey(shortPath, loc), "C--Work-demo");
  EXPECT_EQ(ResolveProjectKey(longPath, loc), claude);

  // A folder with the same prefix whose transcripts were made elsewhere is another project's.
  const std::string other = claude.substr(0, 200) + "-h4sh";
  wintest::PutFile(projects + "unrelated\\t.jsonl", TranscriptIn(longPath));
  wintest::PutFile(projects + other + "\\t.jsonl", TranscriptIn(longPath + "b"));
  EXPECT_EQ(ResolveProjectKey(longPath, loc), claude);

  // One transcript made in this folder (letter case as Windows compares it) makes it this
  // path's.
  std::string upper = longPath;
  upper[3] = 'A';
  wintest::PutFile(projects + other + "\\u.jsonl", TranscriptIn(upper));
  EXPECT_EQ(ResolveProjectKey(longPath, loc), other);

  // Claude's own name wins over any other folder of the path.
  wintest::MakeFolder(projects + claude);
  EXPECT_EQ(ResolveProjectKey(longPath, loc), claude);
  EXPECT_EQ(ResolveProjectKey(shortPath, loc), "C--Work-demo");
}

}  // namespace
