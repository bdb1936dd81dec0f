#pragma once
// The progress callback of the long jobs (export and import): one German text per step. It is
// called on the job's thread; handing the text to the window's thread is the callback's task.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "base/text.h"

using TProgressProc = std::function<void(const std::string& text)>;

// The step of a job that goes through sessions, export and import alike: "i/N: title".
inline std::string SessionProgressText(std::size_t position, std::size_t count,
                                       std::string_view title) {
  return text::Format("%d/%d: %s", {std::to_string(position), std::to_string(count), title});
}
