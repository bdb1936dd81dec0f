#include "paths/json_rewrite.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "base/error.h"
#include "base/text.h"
#include "paths/json_string.h"

namespace {

bool EndsToken(char c) { return c == '"' || c == '\\' || c == '\n'; }

// The position of the first quote, backslash or line feed at or after i, or n. Eight bytes
// at a time: transcripts are mostly long string contents, so this loop is the rewriting's cost.
std::size_t FindTokenStop(const char* p, std::size_t i, std::size_t n) {
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kHighs = 0x8080808080808080u;
    for (; i + 8 <= n; i += 8) {
      std::uint64_t w;
      std::memcpy(&w, p + i, 8);
      const std::uint64_t quote = w ^ (kOnes * '"');
      const std::uint64_t backslash = w ^ (kOnes * '\\');
      const std::uint64_t lineFeed = w ^ (kOnes * '\n');
      // The lowest flagged byte of each term is a true zero byte (borrows only run upwards).
      const std::uint64_t found = ((quote - kOnes) & ~quote) | ((backslash - kOnes) & ~backslash) |
                                  ((lineFeed - kOnes) & ~lineFeed);
      if (found & kHighs) return i + static_cast<std::size_t>(std::countr_zero(found & kHighs)) / 8;
    }
  }
  while (i < n && !EndsToken(p[i])) ++i;
  return i;
}

// How much of a token with escapes must be decoded to know whether any rule can match it:
// the longest variant and the one character after it.
std::size_t ProbeLength(const TPathMapper& mapper) {
  std::size_t longest = 0;
  for (const auto& rule : mapper.Rules()) {
    for (const auto& variant : rule.Variants) longest = std::max(longest, variant.size());
  }
  return longest + 1;
}

// The rewriting of one text: the output is built only from the first token that changes, so
// a text without a mapped path comes back in its own buffer.
class TRewriter {
public:
  TRewriter(std::string data, const TPathMapper& mapper)
      : FData(std::move(data)), FMapper(mapper), FProbe(ProbeLength(mapper)) {}

  std::string Run() {
    const char* p = FData.data();
    const std::size_t n = FData.size();
    std::size_t pos = 0;
    while (pos < n) {
      const void* quote = std::memchr(p + pos, '"', n - pos);
      if (!quote) break;
      const std::size_t start = static_cast<const char*>(quote) - p;
      std::size_t q = start + 1;
      bool hasEscapes = false;
      while (true) {
        q = FindTokenStop(p, q, n);
        if (q >= n || p[q] != '\\') break;
        hasEscapes = true;
        // An escaped line feed still ends the line, and with it the token.
        if (q + 1 >= n || p[q + 1] == '\n') {
          ++q;
          break;
        }
        q += 2;
      }
      if (q >= n) break;  // unterminated up to the end: nothing more to rewrite
      if (p[q] == '\n') {
        pos = q;  // unterminated at the line end; the next line is scanned afresh
        continue;
      }
      Token(start, q, hasEscapes);
      pos = q + 1;
    }
    if (!FStarted) return std::move(FData);
    FOut.append(FData, FCopied, std::string::npos);
    return std::move(FOut);
  }

private:
  // The token runs from the quote at start to the quote at end.
  void Token(std::size_t start, std::size_t end, bool hasEscapes) {
    const std::string_view content(FData.data() + start + 1, end - start - 1);
    if (content.empty()) return;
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
