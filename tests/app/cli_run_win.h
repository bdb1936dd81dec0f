#pragma once
// mappenzug-cli.exe started as its own process with the test's environment, its standard
// output and error caught in files.
#include <windows.h>

#include <string>
#include <vector>

namespace clitest {

struct TRun {
  DWORD exitCode = 99;
  std::string out;
  std::string err;
};

TRun RunCli(const std::vector<std::string>& args);

// mappenzug-cli.exe started in a console of its own and left running, so that a test can wait
// for its progress and press Ctrl+C in that console, as a user does.
class TRunningCli {
public:
  explicit TRunningCli(const std::vector<std::string>& AArgs);
  // Ends the program if it still runs.
  ~TRunningCli();
  TRunningCli(const TRunningCli&) = delete;
  TRunningCli& operator=(const TRunningCli&) = delete;

  // Waits until standard error holds text; false after timeoutMs.
  bool WaitForErr(const std::string& text, DWORD timeoutMs) const;
  // Ctrl+C in the program's console. Returns "" when it was delivered, else why not. The test
  // process joins that console for the moment of the press and ignores Ctrl+C from then on.
  std::string PressCtrlC() const;
  // Holds every thread of the program, or lets them go on: a held program still lives, with
  // every file it has open.
  void Hold(bool held) const;
  // Waits for the end (ended by force after timeoutMs, exit code 99) and reads its output.
  TRun Wait(DWORD timeoutMs);

private:
  std::string FDir, FOutPath, FErrPath;
  HANDLE FProcess = nullptr;
  DWORD FProcessId = 0;
};

}  // namespace clitest
