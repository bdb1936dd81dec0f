#pragma once
// One run at a time that writes into Claude's folders (import, relink): two at once interleave
// their writes into the same folders, fail on each other's temporary files and can leave a
// session whose metadata comes from one run and whose transcript from the other. Every such
// run takes this lock of the configuration folder first, before it writes anything, and keeps
// it to its end; a preview or dry run does not take it.
//
// The lock is a file in the configuration folder (kRunLockName) that the run holds open,
// unshared and deleted when closed, so it is never left behind for Claude to find: when the
// run ends, fails or is killed, the system closes the file and the lock is free. A file of
// that name that nobody holds (left by a system crash) is taken like a new one.
#include <memory>
#include <string>
#include <string_view>

#include "storage/local/locations.h"

inline constexpr std::string_view kRunLockName = "mappenzug.lock";

// With the configuration folder put in.
inline constexpr std::string_view kRunInProgressText =
    "In %s läuft gerade schon ein Import, ein Umhängen oder eine Wiederherstellung. Bitte das "
    "Ende abwarten und dann erneut versuchen. Es wurde nichts geschrieben.";

class TRunLock {
public:
  // Takes the lock of ALoc.ConfigDir (created when missing). Raises TError at once: with
  // kRunInProgressText when another process holds it, with the file-system message when the
  // lock file cannot be made.
  explicit TRunLock(const TLocations& ALoc);
  ~TRunLock();
  TRunLock(const TRunLock&) = delete;
  TRunLock& operator=(const TRunLock&) = delete;

private:
  struct THeld;
  std::unique_ptr<THeld> FHeld;
};
