#pragma once
// The progress callback of the long jobs (export and import): one German text per step. It is
// called on the job's thread; handing the text to the window's thread is the callback's task.
#include <functional>
#include <string>

using TProgressProc = std::function<void(const std::string& text)>;
