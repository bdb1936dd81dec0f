// Two runs at once into the same Claude folders: while another process holds the run lock,
// import, relink and restore refuse at once, with the message and nothing written, and their dry
// runs still work; once that process is killed, its lock blocks nothing.
#include <windows.h>

#include <gtest/gtest.h>

#include <stdexcept>

#include "base/text.h"
#include "paths/uPfade.h"
#include "storage/local/run_lock.h"
#include "tests/app/cli_run_win.h"
#include "tests/storage/child_process_win.h"
#include "tests/storage/import_tree.h"
#include "tests/support/test_helpers.h"

namespace {

using clitest::RunCli;
using clitest::TRun;
using wintest::Exists;

class CliRunLock : public ::testing::Test {
protected:
  void SetUp() override {
    root = temp.Str() + "\\Zwei Läufe";
    app = root + "\\app";
    home = root + "\\home";
    config = home + "\\.claude";
    env.Set("MAPPENZUG_APPDIR", app.c_str());
    env.Set("MAPPENZUG_CONFIGDIR", config.c_str());
    env.Set("MAPPENZUG_HOME", home.c_str());
    // Where relink would put its temporary package.
    temporary = temp.Str() + "\\tmp";
    wintest::UseTemporaryFolder(env, temporary);
    file = root + "\\paket.zip";
    pkg = importtest::MacWebshopPackage("acc-1", "org-1");
    pkg.Write(file);
    wintest::MakeFolder(app + "\\claude-code-sessions\\acc-1\\org-1");
    wintest::MakeFolder(home + "\\Code\\webshop");
  }
  void TearDown() override { wintest::RemoveTree(root); }

  std::vector<std::string> Import() const {
    return {"import", file, "--id", "local_a", "--overwrite", "--ignore-running"};
  }
  std::vector<std::string> Relink() const {
    return {"relink", "--from", home + "\\Code", "--to", home + "\\Neu", "--ignore-running"};
  }
  static std::vector<std::string> Restore() { return {"restore", "--last", "--ignore-running"}; }

  testsupport::TempDir temp;
  wintest::TEnvGuard env;
  std::string root, app, home, config, file, temporary;
  importtest::TPackage pkg;
};

// Started with the test's environment, it holds the lock of the same configuration folder
// once its lock file is there (the file is made by the call that takes the lock).
class TLockHolder {
public:
  explicit TLockHolder(const std::string& ALockFile)
      : FProcess(MZ_LOCK_HOLDER_EXE, wintest::TChild::TAsItIs{}) {
    for (int attempt = 0; attempt < 500 && !Exists(ALockFile); ++attempt) ::Sleep(20);
    if (!Exists(ALockFile)) throw std::runtime_error("the holder took no lock: " + ALockFile);
  }
  void Kill() { FProcess.End(); }

private:
  wintest::TChild FProcess;
};

TEST_F(CliRunLock, AnotherRunsLockRefusesImportAndRelinkUntilItIsKilled) {
  const TRun first = RunCli(Import());
  ASSERT_EQ(first.exitCode, 0u) << first.err;
  const std::string lockFile = config + "\\" + std::string(kRunLockName);
  EXPECT_FALSE(Exists(lockFile)) << "a finished run leaves its lock file";

  const importtest::TTree before = importtest::ReadTree(root);
  TLockHolder holder(lockFile);
  const std::string refused = text::Format(kRunInProgressText, {config}) + "\r\n";
  for (const auto& args : {Import(), Relink(), Restore()}) {
    const TRun run = RunCli(args);
    EXPECT_EQ(run.exitCode, 1u) << args[0];
    EXPECT_EQ(run.err, refused) << args[0];
    EXPECT_EQ(run.out, "") << args[0];
  }
  // A dry run writes nothing and takes no lock.
  for (auto args : {Import(), Relink(), Restore()}) {
    args.push_back("--dry-run");
    const TRun run = RunCli(args);
    EXPECT_EQ(run.exitCode, 0u) << args[0] << ": " << run.err;
  }

  // The refused runs wrote nothing; the tree is read once the holder is killed, which leaves
  // no lock file (the held one cannot be read).
  holder.Kill();
  EXPECT_FALSE(Exists(lockFile)) << "the killed run's lock file stays";
  EXPECT_EQ(importtest::ReadTree(root), before);
  EXPECT_EQ(importtest::ReadTree(temporary), importtest::TTree{});

  // Nor does its lock block the next runs.
  for (const auto& args : {Import(), Relink()}) {
    const TRun run = RunCli(args);
    EXPECT_EQ(run.exitCode, 0u) << args[0] << ": " << run.err;
  }
  const std::string metadata =
      wintest::GetFile(app + "\\claude-code-sessions\\acc-1\\org-1\\local_a.json");
  EXPECT_NE(metadata.find(importtest::Escaped(home + "\\Neu\\webshop")), std::string::npos)
      << metadata;
  EXPECT_FALSE(Exists(lockFile));
}

}  // namespace
