#pragma once
// What the program learns from the process it runs in: environment variables and the current
// folder against which a relative name is meant.
#include <string>
#include <string_view>
#include <vector>

// The environment variable exactly as stored; empty when it is not set.
std::string GetEnv(std::string_view name);

// The program's command-line arguments after its own name, split as Windows splits them.
std::vector<std::string> CommandLineArguments();

// The full path of a name as the user meant it: a relative name is resolved against the
// current folder, "." and ".." are resolved, "/" becomes "\". Every path that enters the
// program (arguments, dialogs, dropped files) goes through this before storage sees it. A
// name the system cannot resolve comes back unchanged; opening it will say what is wrong.
std::string FullPath(std::string_view name);

// The user's folder for temporary files, without a trailing "\".
std::string TemporaryFolder();
