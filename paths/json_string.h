#pragma once
// Decoding and encoding of JSON string content, the building blocks of the path rewriting.
#include <cstddef>
#include <string>
#include <string_view>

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
