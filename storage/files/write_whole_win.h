#pragma once
// Writing a run of bytes through an open file to its end. WriteFile may take fewer bytes than
// it was given and still report success (a disk that fills up during the write does so, and
// the thread's last error then holds whatever an earlier call left there): such a count is no
// error yet, the rest is written by the next call, and only a call that fails says why.
#include <windows.h>

#include <cstddef>
#include <string_view>

// Writes all size bytes at the file's position. Throws "%s kann nicht geschrieben werden: %s"
// (kCannotWrite) naming shownName, with the system's text of the failing call.
void WriteWhole(HANDLE file, const void* data, std::size_t size, std::string_view shownName);
