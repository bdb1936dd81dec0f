#include "storage/local/run_lock.h"

#include <windows.h>

#include <utility>

#include "base/error.h"
#include "base/text.h"
#include "storage/files/fs.h"
#include "system/handle_win.h"
#include "system/os_error.h"
#include "system/wide_win.h"

struct TRunLock::THeld {
  THandle<TFileHandleTraits> File;
};

TRunLock::TRunLock(const TLocations& ALoc) {
  EnsureFolder(ALoc.ConfigDir);
  const std::string path = CombinePath(ALoc.ConfigDir, kRunLockName);
  // Unshared: every other open fails with a sharing violation while this handle lives.
  // OPEN_ALWAYS takes over a file that a crashed system left behind.
  THandle<TFileHandleTraits> file(::CreateFileW(ToWide(ToLongPath(path)).c_str(), GENERIC_WRITE, 0,
                                                nullptr, OPEN_ALWAYS, FILE_FLAG_DELETE_ON_CLOSE,
                                                nullptr));
  const DWORD code = ::GetLastError();
  if (!file) {
    if (code == ERROR_SHARING_VIOLATION)
      throw TError(text::Format(kRunInProgressText, {ALoc.ConfigDir}));
    ThrowOsError(kCannotCreateFile, path, code);
  }
  FHeld = std::make_unique<THeld>();
  FHeld->File = std::move(file);
}

TRunLock::~TRunLock() = default;
