#pragma once
// Plain-text tables for the terminal: columns padded to their widest cell, two spaces apart.
#include <string>
#include <string_view>
#include <vector>

// Characters as a terminal counts them: code points, a combining diacritical mark not counted.
std::size_t TerminalWidth(std::string_view utf8);

// A cell's text with every control character (C0, DEL, C1) shown as a blank: a title with a
// line feed must not split its row, and none may steer the terminal.
std::string PrintableCell(std::string_view utf8);

// Every row as one line ending in CR LF, cells made printable, trailing blanks dropped; rows
// may differ in length.
std::string FormatTable(const std::vector<std::vector<std::string>>& rows);
