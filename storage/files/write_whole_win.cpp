#include "storage/files/write_whole_win.h"

#include <algorithm>

#include "storage/files/fs.h"
#include "system/os_error.h"

void WriteWhole(HANDLE file, const void* data, std::size_t size, std::string_view shownName) {
  const auto* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
    DWORD written = 0;
    if (!::WriteFile(file, bytes, piece, &written, nullptr))
      ThrowOsError(kCannotWrite, shownName, ::GetLastError());
    // A disk file that takes nothing and names no error has no room left for it; without this
    // the loop would never end.
    if (written == 0) ThrowOsError(kCannotWrite, shownName, ERROR_DISK_FULL);
    bytes += written;
    size -= written;
  }
}
