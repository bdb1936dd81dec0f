// A process that does nothing until it is ended: copied under the name claude.exe into
// various folders, it stands in for the desktop application and command-line installations.
#include <windows.h>

int main() {
  ::Sleep(INFINITE);
  return 0;
}
