#pragma once
// Rewriting folder paths inside JSON and JSONL text: a lexical pass over the bytes that finds
// string tokens, so it works alike on whole documents, on JSONL and on damaged or partial text.
#include <cstddef>
#include <string>
#include <string_view>

#include "paths/path_mapper.h"

// The largest text that RewriteJsonPaths scans: 2 GiB less one byte.
inline constexpr std::size_t kMaxRewriteSize = 0x7FFFFFFF;

// Returns the text with every string token whose whole decoded value the mapper maps replaced
// by the mapped value; every other byte stays exactly as it was. Keys count as well as values.
// A line feed ends an unterminated token, so damage in one JSONL line never reaches the next.
//
// The text is taken by value and comes back in the same buffer, uncopied, when the mapper is an
// identity or no token changes: a caller that moves its text in pays for no copy then.
// Content never fails; a text of kMaxRewriteSize + 1 bytes or more throws TError unless the
// mapper is an identity (which looks at no byte, so any size passes through).
std::string RewriteJsonPaths(std::string data, const TPathMapper& mapper);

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

// Throws the TError that RewriteJsonPaths raises for a text of size bytes, if it is too large.
void RequireRewritableSize(std::size_t size);
