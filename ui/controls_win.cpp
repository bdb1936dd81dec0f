#include "ui/controls_win.h"

#include "system/wide_win.h"

std::string WindowText(HWND window) {
  std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return FromWide(text);
}

void SetWindowTextUtf8(HWND window, const std::string& text) {
  ::SetWindowTextW(window, ToWide(text).c_str());
}

bool IsTicked(HWND checkBox) {
  return ::SendMessageW(checkBox, BM_GETCHECK, 0, 0) == BST_CHECKED;
}
