/*
 * Lays out rows in two passes over a cleaned copy: the first finds each column's widest cell, the
 * second pads to it. PrintableCell runs before both, so the measured text is the printed text.
 * Widths come from TerminalWidth, not from byte counts, or umlauts would shift the columns.
 */
#include "app/cli_table.h"

#include <algorithm>

std::size_t TerminalWidth(std::string_view utf8) {
  std::size_t width = 0;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    if ((byte & 0xC0) == 0x80) continue;
    // A combining diacritical mark (U+0300 to U+036F: CC 80 to CD AF) sits on the character
    // before it, as macOS writes "ü" in folder names: "u" and U+0308.
    const auto next = i + 1 < utf8.size() ? static_cast<unsigned char>(utf8[i + 1]) : 0;
    // CD also leads Greek letters from U+0370 (CD B0) on, which do count. The mark's second byte
    // is skipped by the test above.
    if (byte == 0xCC || (byte == 0xCD && next <= 0xAF)) continue;
    ++width;
  }
  return width;
}

std::string PrintableCell(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x20 || c == 0x7F) {
      out += ' ';
    } else if (c == 0xC2 && i + 1 < utf8.size() &&
               static_cast<unsigned char>(utf8[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(utf8[i + 1]) <= 0x9F) {
      out += ' ';  // U+0080 to U+009F
      // Skips the second byte, which would otherwise remain as invalid UTF-8.
      ++i;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string FormatTable(const std::vector<std::vector<std::string>>& givenRows) {
  std::vector<std::vector<std::string>> rows = givenRows;
  for (auto& row : rows)
    for (auto& cell : row) cell = PrintableCell(cell);
  std::vector<std::size_t> widths;
  for (const auto& row : rows) {
    if (widths.size() < row.size()) widths.resize(row.size());
    for (std::size_t c = 0; c < row.size(); ++c)
      widths[c] = std::max(widths[c], TerminalWidth(row[c]));
  }
  std::string out;
  for (const auto& row : rows) {
    std::string line;
    for (std::size_t c = 0; c < row.size(); ++c) {
      line += row[c];
      // A 5-wide cell in an 8-wide column gets 3 + 2 blanks; a row's last cell gets none.
      if (c + 1 < row.size()) line.append(widths[c] - TerminalWidth(row[c]) + 2, ' ');
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line + "\r\n";
  }
  return out;
}
