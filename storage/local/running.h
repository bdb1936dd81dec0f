#pragma once
// Whether the Claude desktop application runs: Claude reads its session list when it starts
// and keeps it in memory, so an import must not write behind its back.
#include <string_view>

// True when a process named claude.exe runs whose image path is not that of a command-line
// installation of Claude Code. Never throws; a process this user may not query does not count.
bool IsClaudeRunning();

// Whether a process's executable name is claude.exe (ASCII case ignored).
bool IsClaudeExeName(std::string_view exeName);
// Whether an image path shows a command-line installation (npm, Node packages, .local,
// claude-code folders), which does not count as the desktop application.
bool IsCommandLineInstall(std::string_view imagePath);
