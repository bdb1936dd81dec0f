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

}  // namespace clitest
