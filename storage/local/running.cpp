/*
 * Tells by text alone which process names and image paths count as the desktop application.
 */
#include "storage/local/running.h"

#include "base/text.h"

bool IsClaudeExeName(std::string_view exeName) {
  return text::EqualsIgnoreAsciiCase(exeName, "claude.exe");
}

bool IsCommandLineInstall(std::string_view imagePath) {
  // The markers are lower case, so the path must be too.
  const std::string path = text::AsciiLower(imagePath);
  for (const std::string_view marker : {"\\.local\\", "\\npm\\", "node_modules", "claude-code"})
    if (path.find(marker) != std::string::npos) return true;
  return false;
}
