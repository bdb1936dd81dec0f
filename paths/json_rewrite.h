#pragma once
// Rewriting folder paths inside JSON and JSONL text: a lexical pass over the bytes that finds
// string tokens, so it works alike on whole documents, on JSONL and on damaged or partial text.
#include <cstddef>
#include <memory>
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

namespace paths_detail {
class TRewriter;
}

// RewriteJsonPaths over a text that arrives in pieces, for a transcript read a piece at a time:
// the pieces handed back, joined, are exactly RewriteJsonPaths of the whole text, wherever it is
// cut (in a token, an escape or a UTF-8 sequence). The lexer's state carries from piece to
// piece, so every byte is looked at once however long a line is. What it holds back is the
// start of a string token still open at a piece's end that may yet be a path to rewrite: a few
// dozen bytes, and only a token that begins with a mapped folder is held back whole (its
// rewriting depends on its last byte). One stream serves one text; not for several threads.
class TJsonPathStream {
public:
  explicit TJsonPathStream(const TPathMapper& AMapper);
  ~TJsonPathStream();
  TJsonPathStream(const TJsonPathStream&) = delete;
  TJsonPathStream& operator=(const TJsonPathStream&) = delete;

  // The next piece, more to come: its rewritten bytes as far as they are settled, with what
  // was held back before them. Like RewriteJsonPaths, hands back its own buffer when it can,
  // and throws TError for a piece of kMaxRewriteSize + 1 bytes or more.
  std::string Write(std::string piece);
  // The last piece (it may be empty): the rest of the text, nothing held back.
  std::string WriteLast(std::string piece);
  // The bytes held back now.
  std::size_t HeldBack() const;

private:
  std::unique_ptr<paths_detail::TRewriter> FRewriter;
};

// Throws the TError that RewriteJsonPaths raises for a text of size bytes, if it is too large.
void RequireRewritableSize(std::size_t size);
