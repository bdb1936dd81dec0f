/*
 * Converts, measures, compares and repairs UTF-8 text, and formats text and counts for display.
 * Two decoders share the work. DecodeAt is lenient and feeds the functions that think in UTF-16
 * units; WellFormedLength is strict and decides what IsValidUtf8 accepts and where RepairUtf8 puts
 * U+FFFD. Both turn one position into a step of at least one byte, so the loops over them end on
 * any input. Nothing here keeps state between calls.
 */
#include "base/text.h"

namespace text {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one UTF-8 sequence at pos. Encoded surrogates are accepted (lenient) because the
// JSON reader stores lone \u escapes that way; strict validation is IsValidUtf8's job.
char32_t DecodeAt(std::string_view s, std::size_t& pos) {
  // The caller guarantees pos < s.size(). The cast matters where char is signed: a byte such as
  // 0xE2 would otherwise be negative and pass as ASCII.
  const auto b0 = static_cast<unsigned char>(s[pos]);
  if (b0 < 0x80) {
    ++pos;
    return b0;
  }
  int extra = 0;
  char32_t cp = 0;
  char32_t min = 0;
  if ((b0 & 0xE0) == 0xC0) {
    extra = 1, cp = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2, cp = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    extra = 3, cp = b0 & 0x07, min = 0x10000;
  } else {
    ++pos;
    return kReplacement;
  }
  // The last byte needed is at pos + extra, so that index must exist. As with every failure here,
  // only the lead byte is skipped: a text ending in E2 82 gives two U+FFFD, where RepairUtf8 gives
  // one.
  if (pos + extra >= s.size()) {
    ++pos;
    return kReplacement;
  }
  for (int i = 1; i <= extra; ++i) {
    const auto b = static_cast<unsigned char>(s[pos + i]);
    if ((b & 0xC0) != 0x80) {
      ++pos;
      return kReplacement;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  // min rejects overlong forms: C0 80 decodes to 0, below 0x80. F4 90 80 80 gives 0x110000, past
  // the last code point.
  if (cp < min || cp > 0x10FFFF) {
    ++pos;
    return kReplacement;
  }
  pos += extra + 1;
  return cp;
}

}  // namespace

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::u16string ToUtf16(std::string_view utf8) {
  std::u16string out;
  // Enough for any input: a unit comes from at least one byte, and a surrogate pair from four.
  out.reserve(utf8.size());
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    const char32_t cp = DecodeAt(utf8, pos);
    if (cp >= 0x10000) {
      // U+1F600 less 0x10000 is 0xF600; its upper ten bits, 0x3D, give D83D and its lower ten,
      // 0x200, give DE00.
      out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  }
  return out;
}

std::string FromUtf16(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size());
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    char32_t cp = utf16[i];
    // Only a high surrogate directly followed by a low one is joined; any other surrogate goes to
    // AppendUtf8 by itself.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
        utf16[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
      ++i;
    }
    AppendUtf8(out, cp);
  }
  return out;
}

std::size_t Utf16Length(std::string_view utf8) {
  std::size_t units = 0;
  std::size_t pos = 0;
  while (pos < utf8.size()) units += DecodeAt(utf8, pos) >= 0x10000 ? 2 : 1;
  return units;
}

std::string Utf16Prefix(std::string_view utf8, std::size_t count) {
  std::size_t units = 0;
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    // Decoding moves a copy, so pos stays before a character that does not fit. With count 2, "a"
    // followed by U+1F600 gives just "a", since 1 + 2 exceeds 2.
    std::size_t next = pos;
    const std::size_t width = DecodeAt(utf8, next) >= 0x10000 ? 2 : 1;
    if (units + width > count) break;
    units += width;
    pos = next;
  }
  return std::string(utf8.substr(0, pos));
}

// Comparing the bytes would give another order: U+FF5E sorts before U+1F600 in UTF-8 (EF < F0) but
// after it here, because D83D < FF5E.
int CompareUtf16(std::string_view a, std::string_view b) {
  std::size_t pa = 0;
  std::size_t pb = 0;
  char16_t pendingA = 0;  // low surrogate still to compare
  char16_t pendingB = 0;
  auto next = [](std::string_view s, std::size_t& pos, char16_t& pending) -> char16_t {
    // Zero can mean "none" because a low surrogate is at least 0xDC00, even when the text contains
    // NUL.
    if (pending) {
      const char16_t unit = pending;
      pending = 0;
      return unit;
    }
    const char32_t cp = DecodeAt(s, pos);
    if (cp < 0x10000) return static_cast<char16_t>(cp);
    pending = static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    return static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
  };
  while (true) {
    // A text has ended only once its pending low surrogate is compared too. This test must come
    // before next, which reads s[pos] unchecked.
    const bool endA = pa >= a.size() && !pendingA;
    const bool endB = pb >= b.size() && !pendingB;
    if (endA || endB) return endA == endB ? 0 : (endA ? -1 : 1);
    const char16_t ua = next(a, pa, pendingA);
    const char16_t ub = next(b, pb, pendingB);
    if (ua != ub) return ua < ub ? -1 : 1;
  }
}

namespace {

// The length of the well-formed UTF-8 sequence at i (no overlong forms, no surrogates, at most
// U+10FFFF), or 0 when there is none; maximalPart then holds the bytes that began one, which
// count as one invalid sequence.
std::size_t WellFormedLength(std::string_view s, std::size_t i, std::size_t& maximalPart) {
  // Never less than 1, so RepairUtf8 always advances.
  maximalPart = 1;
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) return 1;
  std::size_t len;
  unsigned char lo = 0x80;
  unsigned char hi = 0xBF;
  // C0 and C1 could only begin overlong forms, and 80 to BF are continuation bytes without a lead;
  // both end in the final else.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;  // no encoded surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  for (std::size_t k = 1; k < len; ++k) {
    if (i + k >= s.size()) return 0;
    const auto b = static_cast<unsigned char>(s[i + k]);
    // Only the second byte has a narrowed range. For E2 82 41 the third byte fails with
    // maximalPart at 2, so RepairUtf8 writes one U+FFFD and goes on at "A"; ED A0 80 fails at once
    // and yields three.
    if (k == 1 ? (b < lo || b > hi) : (b & 0xC0) != 0x80) return 0;
    maximalPart = k + 1;
  }
  return len;
}

}  // namespace

bool IsValidUtf8(std::string_view s) {
  std::size_t part = 0;
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t len = WellFormedLength(s, i, part);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

std::string RepairUtf8(std::string_view s) {
  if (IsValidUtf8(s)) return std::string(s);
  std::string out;
  out.reserve(s.size() + 16);
  std::size_t part = 0;
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t len = WellFormedLength(s, i, part);
    if (len == 0) {
      AppendUtf8(out, kReplacement);
      i += part;
    } else {
      out.append(s.substr(i, len));
      i += len;
    }
  }
  return out;
}

// Bytes from 0x80 up pass unchanged whatever the locale, so UTF-8 sequences stay intact.
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string AsciiLower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = AsciiLower(c);
  return out;
}

bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && AsciiLower(a) == AsciiLower(b);
}

bool EndsWithIgnoreAsciiCase(std::string_view s, std::string_view suffix) {
  // The size test comes first, or the subtraction would wrap around.
  return s.size() >= suffix.size() &&
         EqualsIgnoreAsciiCase(s.substr(s.size() - suffix.size()), suffix);
}

// The result points into the caller's storage. Without the casts, bytes from 0x80 up could compare
// as negative and be trimmed.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= 32) s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= 32) s.remove_suffix(1);
  return s;
}

std::string WithCrLf(std::string_view s) {
  std::string out;
  out.reserve(s.size() + s.size() / 32);
  for (std::size_t i = 0; i < s.size(); ++i) {
    // Looks back in the input, not in out, so an existing "\r\n" stays as it is and "\n\n" becomes
    // two full line ends.
    if (s[i] == '\n' && (i == 0 || s[i - 1] != '\r')) out += '\r';
    out += s[i];
  }
  return out;
}

std::string Format(std::string_view pattern, std::initializer_list<std::string_view> args) {
  std::string out;
  auto arg = args.begin();
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    // Both placeholders take the text as given, and inserted text is not scanned again. Once args
    // run out, placeholders stay: "%s of %d" with only "3" gives "3 of %d".
    if (pattern[i] == '%' && i + 1 < pattern.size() &&
        (pattern[i + 1] == 's' || pattern[i + 1] == 'd') && arg != args.end()) {
      out += *arg++;
      ++i;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

std::string FormatCount(std::uint64_t count) {
  const std::string digits = std::to_string(count);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // Counts the digits still to come: in 2364 three remain at i = 1, giving "2.364". The test i >
    // 0 keeps "999" from starting with a dot.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += '.';
    out += digits[i];
  }
  return out;
}

std::string CountText(std::uint64_t count, std::string_view one, std::string_view many) {
  return FormatCount(count) + " " + std::string(count == 1 ? one : many);
}

std::string Sessions(std::uint64_t count) { return CountText(count, "Sitzung", "Sitzungen"); }
std::string Files(std::uint64_t count) { return CountText(count, "Datei", "Dateien"); }
std::string Entries(std::uint64_t count) { return CountText(count, "Eintrag", "Einträge"); }
std::string Problems(std::uint64_t count) { return CountText(count, "Problem", "Probleme"); }

std::string Visible(std::string_view bytes) {
  const std::string repaired = RepairUtf8(bytes);
  std::string shown;
  shown.reserve(repaired.size());
  // Going byte by byte cannot split a character, since the bytes of multi-byte sequences are all
  // 0x80 or more. Byte 0x1B is shown as "\x1B".
  for (const char c : repaired) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      static constexpr char kHex[] = "0123456789ABCDEF";
      shown += "\\x";
      shown += kHex[byte >> 4];
      shown += kHex[byte & 0xF];
    } else {
      shown += c;
    }
  }
  return shown;
}

}  // namespace text
