#pragma once
// The temporary packages that relinks write and import: their names, and the removal of those
// that runs which no longer live left behind. It lies with the import, which removes them
// itself before it writes, so that no caller has to remember to.
#include <string_view>

// The temporary package of a relink is kRelinkPackagePrefix + time and process id + ".zip" in
// the user's folder for temporary files, beside a lock file of the same name + ".lock" that the
// run holds open, unshared, while it lives.
inline constexpr std::string_view kRelinkPackagePrefix = "mappenzug-umhaengen-";

// Removes the packages (and their unfinished ".mz-tmp" files) whose lock can be removed or is
// gone: those of runs that no longer live. Failures are ignored. Every import (ImportSessions)
// and relink calls it first, holding the run lock.
void RemoveLeftoverRelinkPackages();
