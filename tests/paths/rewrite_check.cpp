/*
 * Compares a text before and after its paths were rewritten, without using the rewriting code. Lex
 * cuts both into string tokens and the runs between them, and Violation walks the two lists in
 * step. For each input token, Expected works out through the mapper what must stand there, or that
 * the token has to keep its bytes.
 */
#include "tests/paths/rewrite_check.h"

#include "base/text.h"

namespace rewrite_check {

// No byte is dropped, so the pieces joined give the text again. For instance {"a":"b\"c"} yields
// five: the brace, "a" with its quotes, the colon, "b\"c" with its quotes, and the closing brace.
std::vector<TPiece> Lex(std::string_view text) {
  std::vector<TPiece> pieces;
  std::size_t i = 0;
  while (i < text.size()) {
    TPiece piece;
    if (text[i] != '"') {
      while (i < text.size() && text[i] != '"') piece.Bytes += text[i++];
      pieces.push_back(std::move(piece));
      continue;
    }
    piece.IsToken = true;
    piece.Bytes += text[i++];
    // A line break ends an open token without becoming part of it, so an unclosed quote spoils
    // only its own line. The break starts the next run.
    while (i < text.size() && text[i] != '\n') {
      const char c = text[i];
      if (c == '"') {
        piece.Bytes += text[i++];
        piece.Terminated = true;
        break;
      }
      piece.Bytes += text[i++];
      // The byte after a backslash is taken along at once; otherwise the quote in \" would close
      // the token. A line break is left where it is, even behind a backslash.
      if (c == '\\') {
        piece.HasEscapes = true;
        if (i < text.size() && text[i] != '\n') piece.Bytes += text[i++];
      }
    }
    pieces.push_back(std::move(piece));
  }
  return pieces;
}

namespace {

// The value the rewriting must write for a token, or empty when it must leave it alone.
std::string Expected(const TPiece& token, const TPathMapper& mapper) {
  if (!token.Terminated) return {};
  std::string decoded;
  // Index of the last byte between the quotes, inclusive. "ab" with its quotes has 4 bytes and
  // gives 2; an empty string has 2 bytes and gives 0, which lies before the start at 1.
  const std::ptrdiff_t last = static_cast<std::ptrdiff_t>(token.Bytes.size()) - 2;
  if (!DecodeJsonString(token.Bytes, 1, last, token.HasEscapes, decoded)) return {};
  std::string mapped;
  // A value that maps to itself must keep its bytes, since encoding it again could change how its
  // escapes are spelled. An empty result cannot be mistaken for a value, because a written token
  // has at least its two quotes.
  if (!mapper.TryMap(decoded, mapped) || mapped == decoded) return {};
  std::string quoted(1, '"');
  quoted += EncodeJsonString(mapped);
  quoted += '"';
  return quoted;
}

std::string Show(std::string_view bytes) { return std::string(bytes.substr(0, 120)); }

}  // namespace

std::string Violation(std::string_view input, std::string_view output, const TPathMapper& mapper) {
  const auto before = Lex(input);
  const auto after = Lex(output);
  // Has to come first: the loop reads both lists by the same index.
  if (before.size() != after.size()) {
    return "piece count " + std::to_string(before.size()) + " became " +
           std::to_string(after.size());
  }
  for (std::size_t i = 0; i < before.size(); ++i) {
    const TPiece& in = before[i];
    const TPiece& out = after[i];
    const std::string expected = in.IsToken ? Expected(in, mapper) : std::string();
    const std::string& want = expected.empty() ? in.Bytes : expected;
    if (out.Bytes != want || out.IsToken != in.IsToken) {
      return "piece " + std::to_string(i) + ": [" + Show(in.Bytes) + "] became [" +
             Show(out.Bytes) + "], expected [" + Show(want) + "]";
    }
    if (expected.empty()) continue;
    // The written token must read back as the mapped value (in UTF-16 terms: a lone surrogate
    // pair written as two escapes reads back as one character).
    std::string mapped;
    std::string reread;
    std::string decoded;
    // The result needs no check, as Expected has already decoded the same bytes with the same
    // arguments.
    DecodeJsonString(in.Bytes, 1, static_cast<std::ptrdiff_t>(in.Bytes.size()) - 2, in.HasEscapes,
                     decoded);
    mapper.TryMap(decoded, mapped);
    if (!DecodeJsonString(out.Bytes, 1, static_cast<std::ptrdiff_t>(out.Bytes.size()) - 2, true,
                          reread) ||
        text::ToUtf16(reread) != text::ToUtf16(mapped)) {
      return "piece " + std::to_string(i) + ": [" + Show(out.Bytes) + "] does not read back";
    }
  }
  return {};
}

}  // namespace rewrite_check
