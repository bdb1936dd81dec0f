#pragma once
// Text helpers. Strings are UTF-8 inside; where a rule counts, cuts or orders UTF-16 code
// units (as Windows and Claude's own tools do), these helpers implement exactly that.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace text {

// UTF-8 to UTF-16. Invalid sequences become U+FFFD; encoded surrogates (as the JSON reader
// stores lone \u escapes) come out as the code unit they stand for.
std::u16string ToUtf16(std::string_view utf8);
// UTF-16 to UTF-8. A lone surrogate is written as its three-byte form, so it round-trips.
std::string FromUtf16(std::u16string_view utf16);

// Appends the UTF-8 form of one code point (also a lone surrogate) to out.
void AppendUtf8(std::string& out, char32_t codePoint);

// Number of UTF-16 code units of a UTF-8 text.
std::size_t Utf16Length(std::string_view utf8);
// The first count UTF-16 code units of a UTF-8 text (a character is not split: one outside
// the BMP that would straddle the cut is left out).
std::string Utf16Prefix(std::string_view utf8, std::size_t count);
// Ordinal comparison of the UTF-16 code units of two UTF-8 texts (<0, 0, >0).
int CompareUtf16(std::string_view a, std::string_view b);

// Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates, at most U+10FFFF).
bool IsValidUtf8(std::string_view bytes);
// The bytes with every invalid sequence replaced by U+FFFD, one for each maximal invalid part
// (as Unicode recommends); valid text comes back unchanged. Text read from another program's
// files goes through this before a lenient reader parses it, so one bad byte costs one
// character, not the whole file.
std::string RepairUtf8(std::string_view bytes);

// A name from another computer as a message shows it: invalid sequences repaired as RepairUtf8
// does, and control characters (a NUL among them, which would cut the message) written as
// "\x00" to "\x1F" and "\x7F", so that two different names never look the same.
std::string Visible(std::string_view bytes);

// ASCII-only case folding: only A-Z and a-z change.
char AsciiLower(char c);
std::string AsciiLower(std::string_view s);
bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b);
bool EndsWithIgnoreAsciiCase(std::string_view s, std::string_view suffix);

// Removes every character with a code of 32 or less at both ends.
std::string_view Trim(std::string_view s);

// Line feeds as Windows' edit controls and Notepad want them: every "\n" that does not follow a
// "\r" becomes "\r\n".
std::string WithCrLf(std::string_view s);

// A count as German writes it for the user, its digits grouped in threes by ".": "999",
// "2.364", "1.000.000". Every count the window and the command line show goes through this
// (machine-read output such as --json keeps plain digits).
std::string FormatCount(std::uint64_t count);

// A count (FormatCount) with its noun in the number that German takes for it: "1 Sitzung", "0
// Sitzungen", "2 Sitzungen". The nouns the program counts are defined once below.
std::string CountText(std::uint64_t count, std::string_view one, std::string_view many);
std::string Sessions(std::uint64_t count);  // Sitzung, Sitzungen
std::string Files(std::uint64_t count);     // Datei, Dateien
std::string Entries(std::uint64_t count);   // Eintrag, Einträge
std::string Problems(std::uint64_t count);  // Problem, Probleme

// Replaces the first "%s"/"%d" placeholders in order; the message formats of the system are
// kept exactly as the users know them, so they are filled in rather than rebuilt.
std::string Format(std::string_view pattern, std::initializer_list<std::string_view> args);

}  // namespace text
