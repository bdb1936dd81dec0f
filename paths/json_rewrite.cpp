#include "paths/json_rewrite.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/error.h"
#include "base/text.h"
#include "paths/json_string.h"

namespace {

// The bytes of one block of up to 64 that the lexer looks at, one bit per byte.
struct TBlockBits {
  std::uint64_t Quotes = 0;
  std::uint64_t Backslashes = 0;
  std::uint64_t LineFeeds = 0;
};

// Sixteen bytes per step where SSE2 is there (every x86-64): transcripts are mostly long string
// contents, so classifying the bytes is most of the rewriting's cost.
TBlockBits Classify(const char* p, std::size_t count) {
  TBlockBits bits;
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  const __m128i lineFeed = _mm_set1_epi8('\n');
  auto mask = [](__m128i hits) {
    return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(hits)));
  };
  for (; i + 16 <= count; i += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    bits.Quotes |= mask(_mm_cmpeq_epi8(bytes, quote)) << i;
    bits.Backslashes |= mask(_mm_cmpeq_epi8(bytes, backslash)) << i;
    bits.LineFeeds |= mask(_mm_cmpeq_epi8(bytes, lineFeed)) << i;
  }
#endif
  for (; i < count; ++i) {
    const std::uint64_t bit = std::uint64_t{1} << i;
    if (p[i] == '"') bits.Quotes |= bit;
    if (p[i] == '\\') bits.Backslashes |= bit;
    if (p[i] == '\n') bits.LineFeeds |= bit;
  }
  return bits;
}

// The bytes that a backslash escapes: inside a run of backslashes every second one, and the
// byte after a run of odd length. carry says on entry whether the block's first byte is
// escaped by a run that ended the block before, and on return the same for the byte after the
// block's count bytes (the next block's first, or the next piece's).
// A run starting on an odd bit is found by adding its first bit to it: the sum's carry runs
// through the run and lands just after it (and out of the block when the run reaches its end).
std::uint64_t EscapedBytes(std::uint64_t backslashes, std::size_t count, bool& carry) {
  constexpr std::uint64_t kEvenBits = 0x5555555555555555u;
  const std::uint64_t carryIn = carry ? 1 : 0;
  backslashes &= ~carryIn;  // an escaped backslash starts nothing
  const std::uint64_t followsBackslash = (backslashes << 1) | carryIn;
  const std::uint64_t oddRunStarts = backslashes & ~kEvenBits & ~followsBackslash;
  const std::uint64_t sum = oddRunStarts + backslashes;
  // sum keeps the runs that start on even bits and marks the end of each odd-started one;
  // shifted, it flips the even/odd pattern exactly within the even-started runs.
  const std::uint64_t escaped = (kEvenBits ^ (sum << 1)) & followsBackslash;
  // A short block (a piece's last) has no bytes after count: its bit count says how the byte
  // after it is escaped, as if it were there.
  carry = count < 64 ? (escaped >> count) & 1 : sum < backslashes;
  return escaped;
}

// Bits at and after position i of a block.
std::uint64_t AtOrAfter(std::size_t i) { return i >= 64 ? 0 : ~std::uint64_t{0} << i; }

// How much of a token with escapes must be decoded to know whether any rule can match it:
// the longest variant and the character after it, as a decomposed spelling writes them (a
// composed letter of two bytes takes at most five decomposed), and room for the marks of that
// character.
std::size_t ProbeLength(const TPathMapper& mapper) {
  std::size_t longest = 0;
  for (const auto& rule : mapper.Rules()) {
    for (const auto& variant : rule.Variants) longest = std::max(longest, variant.size());
  }
  return 3 * longest + 16;
}

// Which first bytes of a token's content can begin a path that some rule maps: the first byte
// of every variant (in both cases for a Windows source), and a backslash, since an escape can
// stand for anything. Most tokens (keys, ids, prose) are passed over on this test alone.
std::array<bool, 256> PossibleFirstBytes(const TPathMapper& mapper) {
  std::array<bool, 256> possible{};
  possible[static_cast<unsigned char>('\\')] = true;
  for (const auto& rule : mapper.Rules()) {
    for (const auto& variant : rule.Variants) {
      const auto first = static_cast<unsigned char>(variant.front());
      possible[first] = true;
      // A composed first letter is spelled decomposed from its base letter on.
      if (first >= 0x80) {
        for (int b = 'A'; b < 256; ++b) possible[static_cast<std::size_t>(b)] = true;
      }
      if (mapper.SourceWindows() && first >= 'a' && first <= 'z')
        possible[first - 'a' + 'A'] = true;
    }
  }
  return possible;
}

}  // namespace

namespace paths_detail {

// The rewriting of one text, piece by piece. Within a piece the output is built only from the
// first change, so a piece with no token to rewrite and nothing held back before it comes back
// in its own buffer.
class TRewriter {
public:
  explicit TRewriter(const TPathMapper& AMapper)
      : FMapper(AMapper),
        FProbe(ProbeLength(AMapper)),
        FPossibleFirst(PossibleFirstBytes(AMapper)) {}

  // The piece's output; last: the text ends with it.
  std::string Rewrite(std::string piece, bool last) {
    FPiece = std::move(piece);
    FStarted = false;
    FCopied = 0;
    Lex();
    return EndPiece(last);
  }

  std::size_t HeldBack() const { return FHeld.size(); }

private:
  // What the start of a token still open at a piece's end tells.
  enum class TVerdict {
    Unchanged,  // it is written as it is, whatever follows
    Open,       // too little is known yet
    Mappable,   // it begins with a mapped folder: its end decides
  };

  // A two-state lexer over blocks of 64 bytes. Outside a token only a quote matters (it opens
  // one); inside, the first quote that no backslash escapes closes the token and a line feed
  // leaves it unterminated (even after a backslash). Backslashes are handled as bit masks, so
  // the work per token does not grow with the escapes in it. The state carries over from the
  // piece before.
  void Lex() {
    const char* p = FPiece.data();
    const std::size_t n = FPiece.size();
    bool inToken = FInToken;
    bool continued = FInToken;  // the open token began in an earlier piece
    bool hasEscapes = FHasEscapes;
    bool carry = FCarry;
    std::size_t start = 0;  // the opening quote of the current token, unless continued
    for (std::size_t block = 0; block < n; block += 64) {
      const std::size_t count = std::min<std::size_t>(64, n - block);
      const TBlockBits bits = Classify(p + block, count);
      const std::uint64_t escaped = EscapedBytes(bits.Backslashes, count, carry);
      const std::uint64_t tokenEnds = (bits.Quotes & ~escaped) | bits.LineFeeds;
      std::uint64_t from = ~std::uint64_t{0};
      while (true) {
        if (!inToken) {
          const std::uint64_t opening = bits.Quotes & from;
          if (!opening) break;
          const std::size_t k = static_cast<std::size_t>(std::countr_zero(opening));
          inToken = true;
          continued = false;
          hasEscapes = false;
          start = block + k;
          from = AtOrAfter(k + 1);
          continue;
        }
        const std::uint64_t ends = tokenEnds & from;
        if (!ends) {
          hasEscapes = hasEscapes || (bits.Backslashes & from) != 0;
          break;
        }
        const std::size_t k = static_cast<std::size_t>(std::countr_zero(ends));
        hasEscapes = hasEscapes || (bits.Backslashes & from & ~AtOrAfter(k)) != 0;
        inToken = false;
        from = AtOrAfter(k + 1);
        const std::size_t end = block + k;
        if (continued) {
          ContinuedTokenEnds(end, hasEscapes);
        } else if (p[end] == '"' && end > start + 1 &&
                   FPossibleFirst[static_cast<unsigned char>(p[start + 1])]) {
          Token(start, end, hasEscapes);
        }
      }
    }
    FInToken = inToken;
    FOpenedHere = inToken && !continued;
    FHasEscapes = hasEscapes;
    FCarry = carry;
    FStart = start;
  }

  // The token runs from the quote at start to the quote at end, both in this piece.
  void Token(std::size_t start, std::size_t end, bool hasEscapes) {
    if (!Map(std::string_view(FPiece.data() + start + 1, end - start - 1), hasEscapes)) return;
    StartOutput();
    CopyTo(start);
    AppendMapped();
    FCopied = end + 1;
  }

  // The token open since an earlier piece ends at end (a quote or a line feed). Held back, it
  // is written now, mapped or as it was; otherwise it has passed already.
  void ContinuedTokenEnds(std::size_t end, bool hasEscapes) {
    FHeldWhole = false;
    if (FHeld.empty()) return;
    FHeld.append(FPiece, 0, end);
    StartOutput();
    const std::string_view token(FHeld);
    if (FPiece[end] == '"' && token.size() > 1 &&
        FPossibleFirst[static_cast<unsigned char>(token[1])] && Map(token.substr(1), hasEscapes)) {
      AppendMapped();
      FCopied = end + 1;
    } else {
      FOut += FHeld;
      FCopied = end;
    }
    FHeld.clear();
  }

  // Whether the content of a closed token is rewritten; if so, FMapped holds the new value.
  bool Map(std::string_view content, bool hasEscapes) {
    if (!hasEscapes) return FMapper.TryMap(content, FMapped) && FMapped != content;
    // Most escaped tokens are long texts that no rule can match; a short start tells.
    if (!paths_detail::DecodeEscaped(content, FProbe, FDecoded)) return false;
    if (!FMapper.TryMap(FDecoded, FMapped)) return false;
    if (!paths_detail::DecodeEscaped(content, std::string::npos, FDecoded)) return false;
    return FMapper.TryMap(FDecoded, FMapped) && FMapped != FDecoded;
  }

  // token: the bytes from the opening quote of a token still open. A probe as long as Map's
  // matches a rule exactly when the whole decoded value does, so a start that does not match,
  // or an escape that fails on the way, settles that the token stays as it is.
  TVerdict Judge(std::string_view token) {
    if (token.size() < 2) return TVerdict::Open;
    if (!FPossibleFirst[static_cast<unsigned char>(token[1])]) return TVerdict::Unchanged;
    switch (paths_detail::DecodeEscapedStart(token.substr(1), FProbe, FDecoded)) {
      case TStartDecoding::Unknown:
        return TVerdict::Open;
      case TStartDecoding::Invalid:
        return TVerdict::Unchanged;
      case TStartDecoding::Enough:
        break;
    }
    return FMapper.TryMap(FDecoded, FMapped) ? TVerdict::Mappable : TVerdict::Unchanged;
  }

  // The piece's output. A token still open at its end is held back while it may be rewritten.
  std::string EndPiece(bool last) {
    if (!FHeld.empty()) {
      // The whole piece lies inside a token held back since an earlier piece.
      FHeld += FPiece;
      if (!last && (FHeldWhole || Judge(FHeld) != TVerdict::Unchanged)) return {};
      FHeldWhole = false;
      return std::exchange(FHeld, {});  // it passes as it is from here on
    }
    std::size_t settled = FPiece.size();
    if (FOpenedHere && !last) {
      const std::string_view token(FPiece.data() + FStart, FPiece.size() - FStart);
      const TVerdict verdict = Judge(token);
      if (verdict != TVerdict::Unchanged) {
        FHeld.assign(token);
        FHeldWhole = verdict == TVerdict::Mappable;
        settled = FStart;
      }
    }
    if (!FStarted) {
      FPiece.resize(settled);
      return std::move(FPiece);
    }
    CopyTo(settled);
    return std::move(FOut);
  }

  void StartOutput() {
    if (FStarted) return;
    FStarted = true;
    FOut.clear();
    FOut.reserve(FHeld.size() + FPiece.size() + FPiece.size() / 16 + 256);
  }

  // Appends the piece's bytes up to pos, unchanged.
  void CopyTo(std::size_t pos) {
    FOut.append(FPiece, FCopied, pos - FCopied);
    FCopied = pos;
  }

  void AppendMapped() {
    FOut += '"';
    paths_detail::AppendEncoded(FOut, FMapped);
    FOut += '"';
  }

  const TPathMapper& FMapper;
  const std::size_t FProbe;
  const std::array<bool, 256> FPossibleFirst;

  // The lexer's state at the end of the piece before.
  bool FInToken = false;
  bool FOpenedHere = false;  // the open token began in the last piece, at FStart
  bool FHasEscapes = false;
  bool FCarry = false;
  std::size_t FStart = 0;
  // The open token from its quote on, while it may yet be rewritten; empty once it passes.
  std::string FHeld;
  bool FHeldWhole = false;  // its start maps: held to its end without asking again

  // The piece being rewritten.
  std::string FPiece;
  std::string FOut;
  bool FStarted = false;    // the output is FOut (else the piece's own buffer)
  std::size_t FCopied = 0;  // FPiece before this position is in FOut
  std::string FDecoded;
  std::string FMapped;
};

}  // namespace paths_detail

void RequireRewritableSize(std::size_t size) {
  if (size > kMaxRewriteSize) {
    // The limit in the size format, as every other message shows sizes.
    throw TError("Der Text ist zu groß für die Pfadumschreibung (2,15 GB oder mehr).");
  }
}

std::string RewriteJsonPaths(std::string data, const TPathMapper& mapper) {
  if (mapper.IsIdentity()) return data;
  RequireRewritableSize(data.size());
  return paths_detail::TRewriter(mapper).Rewrite(std::move(data), true);
}

// An identity mapper needs no rewriter: the pieces pass as they are.
TJsonPathStream::TJsonPathStream(const TPathMapper& AMapper)
    : FRewriter(AMapper.IsIdentity() ? nullptr
                                     : std::make_unique<paths_detail::TRewriter>(AMapper)) {}

TJsonPathStream::~TJsonPathStream() = default;

std::string TJsonPathStream::Write(std::string piece) {
  if (!FRewriter) return piece;
  RequireRewritableSize(piece.size());
  return FRewriter->Rewrite(std::move(piece), false);
}

std::string TJsonPathStream::WriteLast(std::string piece) {
  if (!FRewriter) return piece;
  RequireRewritableSize(piece.size());
  return FRewriter->Rewrite(std::move(piece), true);
}

std::size_t TJsonPathStream::HeldBack() const { return FRewriter ? FRewriter->HeldBack() : 0; }
