#pragma once
// Ctrl+C (and Ctrl+Break) on the command line: the first press asks the running job to stop at
// its next safe point, as "Abbrechen" does in the window; a second press ends the program at
// once, as the console does by default.
#include <atomic>

#include "base/progress.h"

// The stop request that Ctrl+C sets; the handler is installed on the first call.
const std::atomic<bool>& CtrlCStopRequest();

// Progress texts to standard error, stopped by Ctrl+C.
TJobProgress ConsoleProgress();
