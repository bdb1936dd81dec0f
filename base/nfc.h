#pragma once
// Canonical composition (Unicode's NFC) for the letters that folder names carry: Latin with
// its diacritics, written by macOS decomposed ("u" and U+0308) and by Windows composed ("ü").
// Two spellings of one name compare equal once both are composed. Portable, so that the rules
// behave alike in both builds.
#include <string>
#include <string_view>

namespace text {

// The text with every letter of Latin-1 Supplement, Latin Extended-A and -B and Latin Extended
// Additional that a base letter and combining marks (U+0300 to U+036F) spell composed, and the
// marks in their canonical order. Other characters, and marks that compose with nothing, stay
// as they are. A text without a combining mark comes back unchanged, byte for byte.
std::string ToNfc(std::string_view utf8);
// Whether the text holds a combining mark (U+0300 to U+036F): only such a text can change under
// ToNfc.
bool HasCombiningMark(std::string_view utf8);
// Whether ToNfc would return the text unchanged.
bool IsNfc(std::string_view utf8);

}  // namespace text
