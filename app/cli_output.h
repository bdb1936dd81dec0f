#pragma once
// Standard output and standard error of the command line: UTF-8 bytes written as they are to a
// pipe or file, UTF-16 to a console window so that umlauts show whatever its code page.
#include <string>
#include <string_view>

#include "base/json.h"

void WriteOut(std::string_view utf8);
void WriteErr(std::string_view utf8);
// One JSON document (the indented form) and a line end on standard output.
void WriteJson(const json::Value& document);

// The refusal of a command that writes Claude's folders while Claude runs (exit code 3): the
// tab's dialog asks to quit Claude and offers to retry; a script gets one line, which names
// what --ignore-running would do anyway ("importieren", "umhängen").
std::string ClaudeRunningLine(std::string_view doAnyway);

// The refusal of an --account that names no account folder below the sessions roots
// (TLocations::SessionsRootsText).
std::string UnknownAccountText(std::string_view id, std::string_view sessionsRoots);
