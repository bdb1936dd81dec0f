#pragma once
// What the window reads of its controls and sets: a control's text in UTF-8, a check box's tick.
#include <windows.h>

#include <string>

std::string WindowText(HWND window);
void SetWindowTextUtf8(HWND window, const std::string& text);
bool IsTicked(HWND checkBox);
