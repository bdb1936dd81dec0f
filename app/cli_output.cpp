/*
 * Sends output through WriteTo, which asks the handle itself whether it is a console and chooses
 * the wide or the byte path by the answer. WriteJson builds its whole text first and takes the
 * same way. The two refusal texts are only built here, without a line end, for the caller to print
 * or throw.
 */
#include "app/cli_output.h"

#include <windows.h>

#include <algorithm>

#include "base/text.h"
#include "system/wide_win.h"
#include "view/window_texts.h"

namespace {

void WriteTo(DWORD which, std::string_view utf8) {
  const HANDLE out = ::GetStdHandle(which);
  if (out == nullptr || out == INVALID_HANDLE_VALUE) return;
  DWORD mode = 0;
  if (::GetConsoleMode(out, &mode)) {
    const std::wstring wide = ToWide(utf8);
    DWORD written = 0;
    ::WriteConsoleW(out, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    return;
  }
  while (!utf8.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(utf8.size(), 1 << 20));
    DWORD written = 0;
    // A failed write, as to a pipe whose reader has gone, drops the rest silently; stopping at
    // zero written bytes as well keeps the loop from spinning.
    if (!::WriteFile(out, utf8.data(), chunk, &written, nullptr) || written == 0) return;
    utf8.remove_prefix(written);
  }
}

}  // namespace

void WriteOut(std::string_view utf8) { WriteTo(STD_OUTPUT_HANDLE, utf8); }
void WriteErr(std::string_view utf8) { WriteTo(STD_ERROR_HANDLE, utf8); }

void WriteJson(const json::Value& document) { WriteOut(json::WriteIndented(document) + "\r\n"); }

std::string ClaudeRunningLine(std::string_view doAnyway) {
  return std::string(kClaudeRunningReason) +
         " Bitte Claude beenden (im Infobereich: Rechtsklick → Beenden) und erneut versuchen, "
         "oder mit --ignore-running trotzdem " +
         std::string(doAnyway) + ".";
}

std::string UnknownAccountText(std::string_view id, std::string_view sessionsRoots) {
  return text::Format("Kein Konto-Ordner „%s“ in %s.", {id, sessionsRoots});
}
