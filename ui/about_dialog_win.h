#pragma once
// "Über Mappenzug": the program's name, version and copyright as its version resource states
// them, what it does, and the licence notices of what is linked in.
#include <windows.h>

// Modal, centred on owner; OK, Enter or Escape closes it.
void ShowAboutDialog(HWND owner);
