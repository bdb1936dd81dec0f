// Finding the project folder of a long working-folder path among the real project folders.
#include <gtest/gtest.h>

#include <filesystem>

#include "paths/project_key.h"
#include "storage/local/locations.h"
#include "storage/local/project_folder.h"
#include "tests/support/test_helpers.h"

namespace {

TEST(ProjectFolder, LongKeysFindTheirExistingFolder) {
  testsupport::TempDir temp;
  TLocations loc;
  loc.ConfigDir = temp.Str() + "\\config";
  const std::string shortPath = "C:\\Work\\demo";
  const std::string longPath = "C:\\" + std::string(250, 'a');
  const std::string key = ProjectKeyFor(longPath);
  ASSERT_EQ(key.size(), 253u);

  // No projects folder yet: every key is used as it is.
  EXPECT_EQ(ResolveProjectKey(shortPath, loc), "C--Work-demo");
  EXPECT_EQ(ResolveProjectKey(longPath, loc), key);

  const auto projects = temp.Path() / "config" / "projects";
  std::filesystem::create_directories(projects / "unrelated");
  EXPECT_EQ(ResolveProjectKey(longPath, loc), key);

  const std::string existing = key.substr(0, 200) + "-h4sh";
  std::filesystem::create_directories(projects / existing);
  EXPECT_EQ(ResolveProjectKey(longPath, loc), existing);
  EXPECT_EQ(ResolveProjectKey(shortPath, loc), "C--Work-demo");
}

}  // namespace
