#include "app/cli_stop.h"

#include <windows.h>

#include <string>

#include "app/cli_output.h"

namespace {

// The console calls its handler without a context, so the request lives here, once for the
// process, and only the handler writes it.
std::atomic<bool>& Request() {
  static std::atomic<bool> request = false;
  return request;
}

BOOL WINAPI OnConsoleControl(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  // The second press finds the request set and lets the console end the program.
  return Request().exchange(true) ? FALSE : TRUE;
}

}  // namespace

const std::atomic<bool>& CtrlCStopRequest() {
  static const bool installed = ::SetConsoleCtrlHandler(OnConsoleControl, TRUE) != FALSE;
  (void)installed;
  return Request();
}

TJobProgress ConsoleProgress() {
  TJobProgress progress([](const std::string& step) { WriteErr(step + "\r\n"); });
  progress.Stop = &CtrlCStopRequest();
  return progress;
}
