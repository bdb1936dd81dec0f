/*
 * Turns Windows error codes into readable text and throws it, joined with a path, as TError.
 */
#include "system/os_error.h"

#include <windows.h>

#include "base/error.h"
#include "base/text.h"
#include "system/wide_win.h"

std::string OsErrorText(std::uint32_t code) {
  wchar_t buffer[2048];
  const DWORD n = ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, code, 0, buffer, ARRAYSIZE(buffer), nullptr);
  std::wstring_view message(buffer, n);
  // Control characters count as blanks here: "Text.\r\n" becomes "Text".
  while (!message.empty() && (message.back() <= 32 || message.back() == L'.'))
    message.remove_suffix(1);
  // A failed FormatMessageW returns 0, so the view is empty and the number is shown instead.
  if (message.empty()) return "Fehlercode " + std::to_string(code);
  return FromWide(message);
}

void ThrowOsError(std::string_view pattern, std::string_view path, std::uint32_t code) {
  throw TError(text::Format(pattern, {path, OsErrorText(code)}));
}
