// Another run that writes into Claude's folders, as the command line's tests see it: takes the
// run lock of the folders that the environment names and keeps it until it is ended (killed).
#include <windows.h>

#include "storage/local/locations.h"
#include "storage/local/run_lock.h"

int main() {
  const TRunLock lock(TLocations::Current());
  ::Sleep(INFINITE);
  return 0;
}
