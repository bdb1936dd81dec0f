#pragma once
// Letter case as Windows ignores it when it compares names and searches: every letter of the
// Basic Multilingual Plane that has a capital and a small form (Latin with its umlauts and
// accents, Greek, Cyrillic, Armenian, Georgian, …), not only A-Z. Portable, so that the filter
// behaves alike in both builds and on the command line.
#include <string>
#include <string_view>

namespace text {

// The small form of a UTF-16 code unit, as Windows' own case table pairs capital and small
// letters; and the two that German and Greek readers count as one letter besides: "ẞ" is "ß",
// the final "ς" is "σ". A unit without a small form comes back unchanged.
char16_t FoldCase(char16_t unit);
// A UTF-8 text with every letter in its folded form: two texts that differ only in letter case
// fold to the same bytes, so a search is a plain substring test on folded texts.
std::string FoldCase(std::string_view utf8);

}  // namespace text
