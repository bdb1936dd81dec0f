#include "paths/json_rewrite.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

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
// escaped by a run that ended the block before, and on return the same for the next block.
// A run starting on an odd bit is found by adding its first bit to it: the sum's carry runs
// through the run and lands just after it (and out of the block when the run reaches its end).
std::uint64_t EscapedBytes(std::uint64_t backslashes, bool& carry) {
  constexpr std::uint64_t kEvenBits = 0x5555555555555555u;
  const std::uint64_t carryIn = carry ? 1 : 0;
  backslashes &= ~carryIn;  // an escaped backslash starts nothing
  const std::uint64_t followsBackslash = (backslashes << 1) | carryIn;
  const std::uint64_t oddRunStarts = backslashes & ~kEvenBits & ~followsBackslash;
  const std::uint64_t sum = oddRunStarts + backslashes;
  carry = sum < backslashes;
  // sum keeps the runs that start on even bits and marks the end of each odd-started one;
  // shifted, it flips the even/odd pattern exactly within the even-started runs.
  return (kEvenBits ^ (sum << 1)) & followsBackslash;
}

// Bits at and after position i of a block.
std::uint64_t AtOrAfter(std::size_t i) { return i >= 64 ? 0 : ~std::uint64_t{0} << i; }

// How much of a token with escapes must be decoded to know whether any rule can match it:
// the longest variant and the one character after it.
std::size_t ProbeLength(const TPathMapper& mapper) {
  std::size_t longest = 0;
  for (const auto& rule : mapper.Rules()) {
    for (const auto& variant : rule.Variants) longest = std::max(longest, variant.size());
  }
  return longest + 1;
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
      if (mapper.SourceWindows() && first >= 'a' && first <= 'z') possible[first - 'a' + 'A'] = true;
    }
  }
  return possible;
}

// The rewriting of one text: the output is built only from the first token that changes, so
// a text without a mapped path comes back in its own buffer.
class TRewriter {
public:
  TRewriter(std::string data, const TPathMapper& mapper)
      : FData(std::move(data)),
        FMapper(mapper),
        FProbe(ProbeLength(mapper)),
        FPossibleFirst(PossibleFirstBytes(mapper)) {}

  // A two-state lexer over blocks of 64 bytes. Outside a token only a quote matters (it opens
  // one); inside, the first quote that no backslash escapes closes the token and a line feed
  // leaves it unterminated (even after a backslash). Backslashes are handled as bit masks, so
  // the work per token does not grow with the escapes in it.
  std::string Run() {
    const char* p = FData.data();
    const std::size_t n = FData.size();
    bool inToken = false;
    bool hasEscapes = false;
    bool carry = false;
    std::size_t start = 0;  // the opening quote of the current token
    for (std::size_t block = 0; block < n; block += 64) {
      const TBlockBits bits = Classify(p + block, std::min<std::size_t>(64, n - block));
      const std::uint64_t escaped = EscapedBytes(bits.Backslashes, carry);
      const std::uint64_t tokenEnds = (bits.Quotes & ~escaped) | bits.LineFeeds;
      std::uint64_t from = ~std::uint64_t{0};
      while (true) {
        if (!inToken) {
          const std::uint64_t opening = bits.Quotes & from;
          if (!opening) break;
          const std::size_t k = static_cast<std::size_t>(std::countr_zero(opening));
          inToken = true;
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
        if (p[end] == '"' && end > start + 1 &&
            FPossibleFirst[static_cast<unsigned char>(p[start + 1])]) {
          Token(start, end, hasEscapes);
        }
      }
    }
    if (!FStarted) return std::move(FData);
    FOut.append(FData, FCopied, std::string::npos);
    return std::move(FOut);
  }

private:
  // The token runs from the quote at start to the quote at end.
  void Token(std::size_t start, std::size_t end, bool hasEscapes) {
    const std::string_view content(FData.data() + start + 1, end - start - 1);
    if (!hasEscapes) {
      if (!FMapper.TryMap(content, FMapped) || FMapped == content) return;
    } else {
      // Most escaped tokens are long texts that no rule can match; a short start tells.
      if (!paths_detail::DecodeEscaped(content, FProbe, FDecoded)) return;
      if (!FMapper.TryMap(FDecoded, FMapped)) return;
      if (!paths_detail::DecodeEscaped(content, std::string::npos, FDecoded)) return;
      if (!FMapper.TryMap(FDecoded, FMapped) || FMapped == FDecoded) return;
    }
    if (!FStarted) {
      FOut.reserve(FData.size() + FData.size() / 16 + 256);
      FStarted = true;
    }
    FOut.append(FData, FCopied, start - FCopied);
    FOut += '"';
    paths_detail::AppendEncoded(FOut, FMapped);
    FOut += '"';
    FCopied = end + 1;
  }

  std::string FData;
  const TPathMapper& FMapper;
  const std::size_t FProbe;
  const std::array<bool, 256> FPossibleFirst;
  std::string FOut;
  bool FStarted = false;
  std::size_t FCopied = 0;  // FData before this position is in FOut
  std::string FDecoded;
  std::string FMapped;
};

}  // namespace

void RequireRewritableSize(std::size_t size) {
  if (size > kMaxRewriteSize) {
    throw TError(text::Format("Der Text ist zu groß für die Pfadumschreibung (2 GiB oder mehr): %s Bytes",
                              {std::to_string(size)}));
  }
}

std::string RewriteJsonPaths(std::string data, const TPathMapper& mapper) {
  if (mapper.IsIdentity()) return data;
  RequireRewritableSize(data.size());
  return TRewriter(std::move(data), mapper).Run();
}
