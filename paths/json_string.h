#pragma once
// Decoding and encoding of JSON string content, the building blocks of the path rewriting.
#include <cstddef>
#include <string>
#include <string_view>

// Decodes the content bytes first..last (inclusive; last < first is the empty content) of one
// string token of data into UTF-8. Without escapes the bytes are taken as they are (invalid
// UTF-8 stays as it was); with escapes the short escapes and \uXXXX are accepted, an escaped
// surrogate pair giving one character and a lone escaped surrogate its three-byte form.
// False, for any other escape or one cut off by the end of the content.
// Requires 0 <= first and last < data.size().
bool DecodeJsonString(std::string_view data, std::ptrdiff_t first, std::ptrdiff_t last,
                      bool hasEscapes, std::string& decoded);

// The escaped content of a JSON string for value, without the quotes: " and \ and the control
// characters escaped (short forms where JSON has them, otherwise a lowercase \u00xx), every
// other character as raw UTF-8. A lone surrogate, which has no UTF-8 form, is written as a
// lowercase \u escape so the text stays valid UTF-8 and decodes to the same code unit.
std::string EncodeJsonString(std::string_view value);

namespace paths_detail {

// Decodes escaped content, stopping early (with true) once out holds at least limit bytes:
// what it holds then is exactly the start of the full decoding. False for an escape that is
// not accepted before that point.
bool DecodeEscaped(std::string_view content, std::size_t limit, std::string& out);

// What the first bytes of escaped content, whose end is not known yet, tell of its decoding.
enum class TStartDecoding {
  Enough,   // out holds at least limit bytes, all of them the start of the full decoding
  Invalid,  // an escape before that point is not accepted: the full decoding fails as well
  Unknown,  // too few bytes yet to tell
};
TStartDecoding DecodeEscapedStart(std::string_view start, std::size_t limit, std::string& out);

// Appends the escaped form of value (see EncodeJsonString).
void AppendEncoded(std::string& out, std::string_view value);

}  // namespace paths_detail
