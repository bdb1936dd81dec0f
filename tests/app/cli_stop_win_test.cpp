// Ctrl+C on the command line, pressed in the program's console while it works: the export
// stops at the next block and leaves nothing, the import finishes the session it writes and
// says how far it came; both end with exit code 1. And an export killed midway: what it
// leaves, the next export removes.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "storage/files/fs.h"
#include "system/handle_win.h"
#include "tests/app/cli_run_win.h"
#include "tests/storage/win_util.h"
#include "tests/support/test_helpers.h"

namespace {

using clitest::RunCli;
using clitest::TRun;
using clitest::TRunningCli;
using wintest::Exists;
using wintest::PutFile;

// A file of size bytes that deflate cannot shrink, written a piece at a time.
void PutLargeFile(const std::string& path, std::size_t megabytes) {
  wintest::MakeFolder(path.substr(0, path.rfind('\\')));
  std::mt19937 random(3);
  std::string piece(1024 * 1024, '\0');
  for (char& c : piece) c = static_cast<char>(random());
  TFileHandle file(::CreateFileW(wintest::Long(path).c_str(), GENERIC_WRITE, 0, nullptr,
                                 CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(file.Valid()) << path;
  for (std::size_t i = 0; i < megabytes; ++i) {
    piece[0] = static_cast<char>(i);  // no two pieces alike
    DWORD written = 0;
    ASSERT_TRUE(
        ::WriteFile(file.Get(), piece.data(), static_cast<DWORD>(piece.size()), &written, nullptr));
  }
}

// Waits until the file holds data: the export has written its first MiB. False after a minute.
bool WaitForData(const std::string& path) {
  for (const ULONGLONG end = ::GetTickCount64() + 60000; ::GetTickCount64() < end; ::Sleep(10)) {
    if (PathSize(path) > 0) return true;
  }
  return false;
}

std::vector<std::string> FileNames(const std::string& folder) {
  std::vector<std::string> files;
  ListFolder(folder, &files, nullptr);
  std::sort(files.begin(), files.end());
  return files;
}

class CliStop : public ::testing::Test {
protected:
  void SetUp() override {
    root = temp.Str() + "\\Abbrechen";
    zipName = root + "\\Paket.zip";
    Use(root + "\\quelle");
  }
  void TearDown() override { wintest::RemoveTree(root); }

  // Claude's folders below tree, for the program started next.
  void Use(const std::string& tree) {
    app = tree + "\\app";
    config = tree + "\\home\\.claude";
    env.Set("MAPPENZUG_APPDIR", app.c_str());
    env.Set("MAPPENZUG_CONFIGDIR", config.c_str());
    env.Set("MAPPENZUG_HOME", (tree + "\\home").c_str());
  }

  // Session n (a larger n is older) with a companion file of the given size.
  void Session(int n, std::size_t megabytes) {
    const std::string id = std::to_string(n);
    PutFile(app + "\\claude-code-sessions\\acc-1\\org-1\\local_s" + id + ".json",
            R"({"sessionId":"local_s)" + id + R"(","title":"Sitzung )" + id +
                R"(","cwd":"C:\\Users\\demo\\p)" + id + R"(","lastActivityAt":)" +
                std::to_string(1700000000000 - n) + R"(,"cliSessionId":"t)" + id + "\"}");
    const std::string project = config + "\\projects\\C--Users-demo-p" + id;
    PutFile(project + "\\t" + id + ".jsonl", R"({"cwd":"C:\\Users\\demo\\p)" + id + "\"}\n");
    PutLargeFile(project + "\\t" + id + "\\tool-results\\gross.bin", megabytes);
  }

  // Presses Ctrl+C once the program's standard error shows text; skips the test when the
  // press cannot be delivered.
  void PressWhenShown(TRunningCli& program, const std::string& text) {
    ASSERT_TRUE(program.WaitForErr(text, 60000)) << "no \"" << text << "\" on standard error";
    const std::string failed = program.PressCtrlC();
    if (!failed.empty()) GTEST_SKIP() << "Ctrl+C cannot be delivered here: " << failed;
  }

  testsupport::TempDir temp;
  wintest::TEnvGuard env;
  std::string root, app, config, zipName;
};

TEST_F(CliStop, CtrlCStopsTheExportAndLeavesNothing) {
  Session(1, 200);
  TRunningCli program({"export", "-o", zipName, "--all"});
  PressWhenShown(program, "1/1: Sitzung 1\r\n");
  if (IsSkipped()) return;
  const TRun run = program.Wait(60000);
  EXPECT_EQ(run.exitCode, 1u);
  EXPECT_EQ(run.err, "1/1: Sitzung 1\r\nExport abgebrochen. Es wurde nichts geschrieben.\r\n");
  EXPECT_EQ(run.out, "");
  EXPECT_FALSE(Exists(zipName));
  EXPECT_FALSE(Exists(zipName + ".mz-tmp"));
}

TEST_F(CliStop, CtrlCStopsTheImportBeforeTheNextSession) {
  for (int n = 1; n <= 3; ++n) Session(n, 64);
  const TRun exported = RunCli({"export", "-o", zipName, "--all"});
  ASSERT_EQ(exported.exitCode, 0u) << exported.err;
  Use(root + "\\ziel");
  const std::string account = app + "\\claude-code-sessions\\acc-1\\org-1";
  wintest::MakeFolder(account);

  TRunningCli program({"import", zipName});
  PressWhenShown(program, "1/3: Sitzung 1\r\n");
  if (IsSkipped()) return;
  const TRun run = program.Wait(60000);
  EXPECT_EQ(run.exitCode, 1u) << run.err;
  EXPECT_TRUE(run.out.starts_with("Import abgebrochen: 1 von 3 Sitzungen importiert.\r\n"))
      << run.out;
  // And that the same import again does the rest (regression: it said nothing of it).
  EXPECT_NE(run.out.find("\r\nDer Import ist nicht abgeschlossen. Derselbe Import noch einmal "
                         "schließt ihn ab.\r\n"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(run.err, "1/3: Sitzung 1\r\n");
  // The first session whole, the others not begun.
  EXPECT_TRUE(Exists(account + "\\local_s1.json"));
  const std::string large = "\\projects\\C--Users-demo-p1\\t1\\tool-results\\gross.bin";
  EXPECT_TRUE(wintest::GetFile(config + large) ==
              wintest::GetFile(root + "\\quelle\\home\\.claude" + large));
  for (const char* later : {"2", "3"}) {
    EXPECT_FALSE(Exists(account + "\\local_s" + std::string(later) + ".json")) << later;
    EXPECT_FALSE(Exists(config + "\\projects\\C--Users-demo-p" + later)) << later;
  }
}

// Each killed export left its temporary file in the folder (the window proposes a new name
// each day, so they piled up). The next export into that folder removes the ones that no
// export holds open and that begin as a package does; an export that runs (held here midway)
// keeps its own, and a file of that name that is no package stays.
TEST_F(CliStop, TheNextExportRemovesWhatKilledExportsLeft) {
  Session(1, 200);
  Session(2, 1);
  const std::string downloads = root + "\\Downloads";
  wintest::MakeFolder(downloads);
  const std::string killed = downloads + "\\Claude-Sitzungen-2025-03-01.zip";
  {
    TRunningCli program({"export", "-o", killed, "--id", "local_s1"});
    ASSERT_TRUE(WaitForData(killed + ".mz-tmp"));
    program.Wait(0);  // ended by force
  }
  ASSERT_GT(PathSize(killed + ".mz-tmp"), 0) << "what the killed export left";
  PutFile(downloads + "\\leer.zip.mz-tmp", "");  // killed before its first MiB
  PutFile(downloads + "\\fremd.zip.mz-tmp", "nicht von Mappenzug, aber lang genug für einen Kopf");

  const std::string running = downloads + "\\Claude-Sitzungen-2025-03-02.zip";
  TRunningCli program({"export", "-o", running, "--id", "local_s1"});
  ASSERT_TRUE(WaitForData(running + ".mz-tmp"));
  program.Hold(true);
  const std::string next = downloads + "\\Claude-Sitzungen-2025-03-03.zip";
  const TRun exported = RunCli({"export", "-o", next, "--id", "local_s2"});
  const std::vector<std::string> afterNext = FileNames(downloads);
  program.Hold(false);
  EXPECT_EQ(exported.exitCode, 0u) << exported.err;
  EXPECT_EQ(afterNext,
            (std::vector<std::string>{"Claude-Sitzungen-2025-03-02.zip.mz-tmp",
                                      "Claude-Sitzungen-2025-03-03.zip", "fremd.zip.mz-tmp"}));
  // The held export goes on and ends well.
  const TRun ended = program.Wait(120000);
  EXPECT_EQ(ended.exitCode, 0u) << ended.err;
  EXPECT_EQ(FileNames(downloads),
            (std::vector<std::string>{"Claude-Sitzungen-2025-03-02.zip",
                                      "Claude-Sitzungen-2025-03-03.zip", "fremd.zip.mz-tmp"}));
}

}  // namespace
