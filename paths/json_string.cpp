#include "paths/json_string.h"

#include <algorithm>

#include "base/text.h"

namespace paths_detail {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool ReadHex4(std::string_view digits, char32_t& unit) {
  unit = 0;
  for (char c : digits) {
    const int v = HexValue(c);
    if (v < 0) return false;
    unit = (unit << 4) | static_cast<char32_t>(v);
  }
  return true;
}

bool IsHighSurrogate(char32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

char ShortEscape(char c) {
  switch (c) {
    case '"':
      return '"';
    case '/':
      return '/';
    case '\\':
      return '\\';
    case 'b':
      return '\b';
    case 'f':
      return '\f';
    case 'n':
      return '\n';
    case 'r':
      return '\r';
    case 't':
      return '\t';
    default:
      return 0;
  }
}

void AppendUnicodeEscape(std::string& out, unsigned unit) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(unit >> shift) & 0xF];
}

// Bytes written as they are: everything but controls, quote, backslash, and the lead byte of
// a surrogate's three-byte form (checked separately).
bool IsPlain(unsigned char b) { return b >= 0x20 && b != '"' && b != '\\' && b != 0xED; }

}  // namespace

namespace {

// The one decoder behind both entry points. For whole content, Enough is DecodeEscaped's true
// (the limit reached, or the end) and running out of bytes inside an escape is Invalid. For the
// start of a content, running out of bytes is Unknown unless the limit is reached, and a high
// surrogate still waiting for its pair is left out of out.
TStartDecoding Decode(std::string_view content, std::size_t limit, bool whole, std::string& out) {
  out.clear();
  const std::size_t n = content.size();
  std::size_t i = 0;
  // A high surrogate waits for a low one to pair with; until then no early stop, so the
  // output stays a true prefix of the full decoding.
  char32_t pendingHigh = 0;
  auto flushPending = [&] {
    if (pendingHigh) text::AppendUtf8(out, pendingHigh);
    pendingHigh = 0;
  };
  // Out of bytes: the end of the content, or for a start only, the end of what is known.
  auto outOfBytes = [&] {
    if (whole) return TStartDecoding::Invalid;
    return out.size() >= limit ? TStartDecoding::Enough : TStartDecoding::Unknown;
  };
  while (i < n) {
    if (!pendingHigh && out.size() >= limit) return TStartDecoding::Enough;
    if (content[i] != '\\') {
      flushPending();
      if (out.size() >= limit) return TStartDecoding::Enough;
      std::size_t end = content.find('\\', i);
      if (end == std::string_view::npos) end = n;
      const std::size_t take = std::min(end - i, limit - out.size());
      out.append(content, i, take);
      i += take;
      continue;
    }
    if (i + 1 >= n) return outOfBytes();
    const char selector = content[i + 1];
    if (selector == 'u') {
      char32_t unit = 0;
      if (i + 5 >= n) return outOfBytes();
      if (!ReadHex4(content.substr(i + 2, 4), unit)) return TStartDecoding::Invalid;
      i += 6;
      if (IsLowSurrogate(unit) && pendingHigh) {
        text::AppendUtf8(out, 0x10000 + ((pendingHigh - 0xD800) << 10) + (unit - 0xDC00));
        pendingHigh = 0;
      } else {
        flushPending();
        if (IsHighSurrogate(unit)) {
          pendingHigh = unit;
        } else {
          text::AppendUtf8(out, unit);
        }
      }
      continue;
    }
    const char decoded = ShortEscape(selector);
    if (!decoded) return TStartDecoding::Invalid;
    flushPending();
    out += decoded;
    i += 2;
  }
  if (!whole) return outOfBytes();
  flushPending();
  return TStartDecoding::Enough;
}

}  // namespace

bool DecodeEscaped(std::string_view content, std::size_t limit, std::string& out) {
  return Decode(content, limit, true, out) == TStartDecoding::Enough;
}

TStartDecoding DecodeEscapedStart(std::string_view start, std::size_t limit, std::string& out) {
  return Decode(start, limit, false, out);
}

void AppendEncoded(std::string& out, std::string_view value) {
  const std::size_t n = value.size();
  std::size_t i = 0;
  while (i < n) {
    std::size_t run = i;
    while (run < n && IsPlain(static_cast<unsigned char>(value[run]))) ++run;
    out.append(value, i, run - i);
    if (run == n) break;
    i = run;
    const auto b = static_cast<unsigned char>(value[i]);
    if (b == 0xED) {
      // ED A0..BF xx is a surrogate written as if it were a character: not UTF-8.
      const bool surrogate = i + 2 < n &&
                             (static_cast<unsigned char>(value[i + 1]) & 0xE0) == 0xA0 &&
                             (static_cast<unsigned char>(value[i + 2]) & 0xC0) == 0x80;
      if (surrogate) {
        AppendUnicodeEscape(out, 0xD000 | ((value[i + 1] & 0x3Fu) << 6) | (value[i + 2] & 0x3Fu));
        i += 3;
      } else {
        out += value[i++];
      }
      continue;
    }
    switch (b) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        AppendUnicodeEscape(out, b);
        break;
    }
    ++i;
  }
}

}  // namespace paths_detail

bool DecodeJsonString(std::string_view data, std::ptrdiff_t first, std::ptrdiff_t last,
                      bool hasEscapes, std::string& decoded) {
  decoded.clear();
  if (last < first) return true;
  const std::string_view content =
      data.substr(static_cast<std::size_t>(first), static_cast<std::size_t>(last - first + 1));
  if (!hasEscapes) {
    decoded.assign(content);
    return true;
  }
  return paths_detail::DecodeEscaped(content, std::string::npos, decoded);
}

std::string EncodeJsonString(std::string_view value) {
  std::string out;
  out.reserve(value.size() + 8);
  paths_detail::AppendEncoded(out, value);
  return out;
}
