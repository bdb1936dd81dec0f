#pragma once
// The window's tests start from this: a session tree in a temporary folder that the program
// finds through its environment variables, and the window created on it and shown.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/storage/win_util.h"
#include "tests/support/test_helpers.h"
#include "ui/uHaupt.h"

namespace windowtest {

// A drop of files from the shell: the DROPFILES block in memory the receiver frees.
HGLOBAL DropOf(const std::vector<std::string>& files);

class TFormFixture : public ::testing::Test {
protected:
  // The tree below root, with the sessions (newest first) Webshop, Bericht März, Bericht April
  // (archived) and Notizen in the account folder acc/org.
  void SetUp() override;
  // Points the program at the tree below treeRoot (app, home, home\.claude).
  void UseTree(const std::string& treeRoot);

  void Session(const std::string& id, const std::string& title, const std::string& cwdJson,
               std::int64_t lastActivity, bool archived);
  // Webshop's transcript long enough (random text, which deflate works hardest on, repeated
  // beyond its reach) that a job over it on one processor still runs while a test answers a
  // dialog or looks at the window, also while other programs keep the processor busy.
  void MakeWebshopTranscriptLong();
  std::unique_ptr<TMainForm> Open();
  std::vector<std::string> Titles(const TMainForm& form) const;
  // The entries of a package with their content, the manifest's time stamp left out.
  static std::map<std::string, std::string> Entries(const std::string& file);

  testsupport::TempDir temp;
  wintest::TEnvGuard env;
  std::string root;
  std::vector<std::string> shown;   // files shown in Explorer
  std::vector<std::string> opened;  // files opened with the shell
};

}  // namespace windowtest
