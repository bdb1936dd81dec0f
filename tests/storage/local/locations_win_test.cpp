// Resolving Claude's folders from the environment, with the variables set in this process and
// real folders in a temporary tree.
#include <gtest/gtest.h>

#include "storage/local/locations.h"
#include "tests/storage/win_util.h"
#include "tests/support/test_helpers.h"

namespace {

// Cleared before each case, so that the real profile and settings of the machine running the tests
// can't decide a result. A further variable read by TLocations::Current belongs in this list.
const char* const kVariables[] = {"MAPPENZUG_HOME",    "MAPPENZUG_APPDIR", "MAPPENZUG_CONFIGDIR",
                                  "CLAUDE_CONFIG_DIR", "USERPROFILE",      "APPDATA",
                                  "LOCALAPPDATA"};

// Starts every test from a known environment: all variables unset except the ones given.
class Environment {
public:
  // Null unsets the variable, which differs from setting it to an empty string.
  Environment() {
    for (const char* name : kVariables) FGuard.Set(name, nullptr);
  }
  // Hands an empty value on as an empty string, so the rows on empty overrides do reach the code
  // with "".
  void Set(const char* name, const std::string& value) { FGuard.Set(name, value.c_str()); }

private:
  wintest::TEnvGuard FGuard;
};

// The folder may stay empty: its mere existence makes appDir count as a tree with sessions.
void MakeSessionsRoot(const std::string& appDir) {
  wintest::MakeFolder(appDir + "\\claude-code-sessions");
}

TEST(Locations, HomeAndConfigPrecedence) {
  struct Row {
    const char* name;
    std::vector<std::pair<const char*, std::string>> vars;
    std::string home;
    std::string config;
  };
  // The config folder comes from MAPPENZUG_CONFIGDIR, then CLAUDE_CONFIG_DIR, then ".claude" below
  // the home folder; an empty value passes on to the next. Without a home the result is the
  // relative ".claude", with no backslash in front.
  const Row rows[] = {
      {"defaults from the profile",
       {{"USERPROFILE", "C:\\Users\\demo"}},
       "C:\\Users\\demo",
       "C:\\Users\\demo\\.claude"},
      {"empty home override is unset",
       {{"MAPPENZUG_HOME", ""}, {"USERPROFILE", "C:\\Users\\demo"}},
       "C:\\Users\\demo",
       "C:\\Users\\demo\\.claude"},
      {"home override moves the default config",
       {{"MAPPENZUG_HOME", "D:\\Heim"}, {"USERPROFILE", "C:\\Users\\demo"}},
       "D:\\Heim",
       "D:\\Heim\\.claude"},
      {"blanks are kept", {{"MAPPENZUG_HOME", " D:\\Heim "}}, " D:\\Heim ", " D:\\Heim \\.claude"},
      {"claude's own variable",
       {{"CLAUDE_CONFIG_DIR", "E:\\cc"}, {"USERPROFILE", "C:\\u"}},
       "C:\\u",
       "E:\\cc"},
      {"our override beats claude's",
       {{"MAPPENZUG_CONFIGDIR", "F:\\mz"}, {"CLAUDE_CONFIG_DIR", "E:\\cc"}},
       "",
       "F:\\mz"},
      {"empty override falls through",
       {{"MAPPENZUG_CONFIGDIR", ""}, {"CLAUDE_CONFIG_DIR", "E:\\cc"}},
       "",
       "E:\\cc"},
      {"nothing set", {}, "", ".claude"},
  };
  for (const auto& row : rows) {
    // Created anew for each row, so that no variable of the previous row remains set.
    Environment env;
    for (const auto& [name, value] : row.vars) env.Set(name, value);
    const TLocations loc = TLocations::Current();
    EXPECT_EQ(loc.Home, row.home) << row.name;
    EXPECT_EQ(loc.ConfigDir, row.config) << row.name;
  }
}

TEST(Locations, AppDirPrecedence) {
  testsupport::TempDir temp;
  const std::string base = temp.Str();
  const std::string roaming = base + "\\Roaming";
  const std::string packages = base + "\\Local\\Packages";
  const std::string store = packages + "\\Claude_pzs8sxrjxfjjc\\LocalCache\\Roaming\\Claude";
  // Two decoys: "MyClaude" holds sessions but its name doesn't begin with "Claude_", and
  // "Claude_ohne" has a fitting name but no sessions. Neither may be chosen.
  MakeSessionsRoot(packages + "\\MyClaude\\LocalCache\\Roaming\\Claude");
  wintest::MakeFolder(packages + "\\Claude_ohne\\LocalCache\\Roaming\\Claude");

  {
    Environment env;
    env.Set("APPDATA", roaming);
    env.Set("LOCALAPPDATA", base + "\\Local");
    // Neither the roaming folder nor a matching package holds sessions: roaming stays.
    EXPECT_EQ(TLocations::Current().AppDir, roaming + "\\Claude");
    // The steps build on each other: the Store tree is added first, then the roaming one, and each
    // call to Current must see the new state of the disk. Swapping them would skip the case of the
    // Store tree alone.
    MakeSessionsRoot(store);
    EXPECT_EQ(TLocations::Current().AppDir, store) << "store package with sessions";
    EXPECT_TRUE(TLocations::Current().StoreAppDir.empty()) << "one tree: nothing beside it";
    MakeSessionsRoot(roaming + "\\Claude");
    {
      const TLocations loc = TLocations::Current();
      EXPECT_EQ(loc.AppDir, roaming + "\\Claude") << "roaming comes first";
      EXPECT_EQ(loc.StoreAppDir, store) << "both trees hold sessions";
      // AppDir is the classic tree while the installed edition is the Store one. The two are
      // separate facts and must not be derived from each other.
      EXPECT_EQ(loc.InstalledEdition, TEdition::Store);
      const std::vector<TAppTree> trees = loc.AppTrees();
      ASSERT_EQ(trees.size(), 2u);
      EXPECT_EQ(trees[0].Edition, TEdition::Classic);
      EXPECT_EQ(trees[1].Dir, store);
      EXPECT_EQ(trees[1].Edition, TEdition::Store);
    }
    // Our override is used unchanged, even for a folder that does not exist, and alone.
    env.Set("MAPPENZUG_APPDIR", base + "\\gibt-es-nicht");
    // Both trees still exist and hold sessions at this point, so the override has to switch off
    // the search for a second tree as well.
    const TLocations overridden = TLocations::Current();
    EXPECT_EQ(overridden.AppDir, base + "\\gibt-es-nicht");
    EXPECT_TRUE(overridden.StoreAppDir.empty());
    EXPECT_EQ(overridden.InstalledEdition, TEdition::Unnamed);
  }
  {
    // The classic tree alone, beside a package folder without sessions.
    testsupport::TempDir other;
    Environment env;
    env.Set("APPDATA", other.Str() + "\\Roaming");
    env.Set("LOCALAPPDATA", other.Str() + "\\Local");
    MakeSessionsRoot(other.Str() + "\\Roaming\\Claude");
    wintest::MakeFolder(other.Str() + "\\Local\\Packages\\Claude_x\\LocalCache\\Roaming\\Claude");
    const TLocations loc = TLocations::Current();
    EXPECT_EQ(loc.AppDir, other.Str() + "\\Roaming\\Claude");
    EXPECT_TRUE(loc.StoreAppDir.empty());
    EXPECT_EQ(loc.AppTrees().size(), 1u);
    // With one tree there is nothing to tell apart, so its edition stays unnamed.
    EXPECT_EQ(loc.AppTrees()[0].Edition, TEdition::Unnamed);
  }
  {
    Environment env;
    // Without APPDATA the result is a bare relative name, not "\\Claude", which would point at the
    // root of the drive.
    EXPECT_EQ(TLocations::Current().AppDir, "Claude") << "nothing set";
  }
}

TEST(Locations, FirstListedStorePackageWins) {
  testsupport::TempDir temp;
  const std::string packages = temp.Str() + "\\Packages";
  MakeSessionsRoot(packages + "\\Claude_a\\LocalCache\\Roaming\\Claude");
  // The lower-case name checks that the package prefix is matched without regard to letter case;
  // both packages are equally eligible.
  MakeSessionsRoot(packages + "\\claude_b\\LocalCache\\Roaming\\Claude");
  // Which package comes first is up to the file system, so the expected one is read from the same
  // kind of listing at run time.
  std::vector<std::string> listed;
  WIN32_FIND_DATAW data;
  HANDLE find = ::FindFirstFileW(wintest::Long(packages + "\\*").c_str(), &data);
  do {
    const std::string name = FromWide(data.cFileName);
    if (name != "." && name != "..") listed.push_back(name);
  } while (::FindNextFileW(find, &data));
  ::FindClose(find);
  ASSERT_EQ(listed.size(), 2u);

  Environment env;
  env.Set("LOCALAPPDATA", temp.Str());
  // No folder is created there, so the roaming tree holds no sessions and the choice falls to the
  // packages.
  env.Set("APPDATA", temp.Str() + "\\Roaming");
  EXPECT_EQ(TLocations::Current().AppDir,
            packages + "\\" + listed[0] + "\\LocalCache\\Roaming\\Claude");
}

}  // namespace
