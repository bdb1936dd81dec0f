#pragma once
// An independent check of a path rewriting: both texts are cut into string tokens and the runs
// between them by a plain byte-by-byte lexer, and compared piece by piece. Shared by the tests
// and the fuzz target.
#include <string>
#include <string_view>
#include <vector>

#include "paths/uPfade.h"

namespace rewrite_check {

struct TPiece {
  bool IsToken = false;     // a string token, quotes included
  bool Terminated = false;  // for a token: it has its closing quote
  bool HasEscapes = false;
  std::string Bytes;
};

std::vector<TPiece> Lex(std::string_view text);

// Empty when output is input with exactly the tokens whose decoded value the mapper maps
// (to something else) replaced by the encoded mapped value; otherwise what differs.
std::string Violation(std::string_view input, std::string_view output, const TPathMapper& mapper);

}  // namespace rewrite_check
