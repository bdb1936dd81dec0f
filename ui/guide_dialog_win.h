#pragma once
// F1: the guide, LIESMICH.txt. The copy beside the program opens in the user's program for
// texts; without one (a program copied alone) the window shows the text it carries itself.
#include <windows.h>

#include <functional>
#include <string>

// LIESMICH.txt in the program's own folder.
std::string GuideFileBesideProgram();

// Opens the guide beside the program with openFile (the shell's "open"), or, when there is
// none, shows the built-in text in a modal box centred on owner that OK, Enter or Escape closes.
void ShowGuide(HWND owner, const std::function<void(const std::string& file)>& openFile);
