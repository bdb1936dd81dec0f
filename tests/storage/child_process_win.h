#pragma once
// A real process under a chosen executable path, as the running check sees the Claude
// application: a small sleeping program copied there and started.
#include <string>

#include "system/handle_win.h"

namespace wintest {

// Copies the sleeper (MZ_SLEEPER_EXE) to AExePath and starts it; once constructed, the process
// is listed with its image path. Ended and waited for by End or on destruction. Raises
// std::runtime_error when it cannot be started.
class TChild {
public:
  explicit TChild(const std::string& AExePath);
  // Starts the program at AExePath itself, nothing copied, with the test's environment.
  struct TAsItIs {};
  TChild(const std::string& AExePath, TAsItIs);
  ~TChild() { End(); }
  TChild(const TChild&) = delete;
  TChild& operator=(const TChild&) = delete;

  // Ends the process at once, as a kill does, and waits for it.
  void End();

private:
  void Start(const std::string& exePath);

  TKernelHandle FProcess;
  TKernelHandle FThread;
};

}  // namespace wintest
