#pragma once
// A control's text in UTF-8, read and set.
#include <windows.h>

#include <string>

std::string WindowText(HWND window);
void SetWindowTextUtf8(HWND window, const std::string& text);
