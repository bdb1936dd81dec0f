#include <string>

#include "base/json.h"
#include "base/text.h"

namespace json {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";

void AppendUnitEscape(std::string& out, char32_t unit) {
  const char escape[] = {'\\',
                         'u',
                         kHex[(unit >> 12) & 0xF],
                         kHex[(unit >> 8) & 0xF],
                         kHex[(unit >> 4) & 0xF],
                         kHex[unit & 0xF]};
  out.append(escape, sizeof escape);
}

// The two-character escape of an ASCII character, or nullptr when it has none.
const char* ShortEscape(char c) {
  switch (c) {
    case '"':
      return "\\\"";
    case '\\':
      return "\\\\";
    case '\b':
      return "\\b";
    case '\f':
      return "\\f";
    case '\n':
      return "\\n";
    case '\r':
      return "\\r";
    case '\t':
      return "\\t";
    default:
      return nullptr;
  }
}

// Appends the escape of an ASCII byte that needs one; false when it is written as it is.
bool AppendAsciiEscape(std::string& out, unsigned char c) {
  if (const char* shortEscape = ShortEscape(static_cast<char>(c))) {
    out += shortEscape;
    return true;
  }
  if (c < 0x20) {
    AppendUnitEscape(out, c);
    return true;
  }
  return false;
}

// A surrogate stored in its three-byte form (ED A0..BF xx), as the parser keeps a lone \u
// escape. Written raw it would make the output invalid UTF-8.
bool IsEncodedSurrogate(std::string_view s, std::size_t i) {
  return i + 2 < s.size() && static_cast<unsigned char>(s[i]) == 0xED &&
         (static_cast<unsigned char>(s[i + 1]) & 0xE0) == 0xA0;
}

// Indented form: only quotation mark, backslash, controls and stored surrogates escaped.
void AppendIndentedString(std::string& out, std::string_view s) {
  out += '"';
  std::size_t run = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c != '"' && c != '\\' && c >= 0x20 && c != 0xED) continue;
    const bool surrogate = IsEncodedSurrogate(s, i);
    if (c == 0xED && !surrogate) continue;
    out.append(s, run, i - run);
    if (surrogate) {
      const auto b1 = static_cast<unsigned char>(s[i + 1]);
      const auto b2 = static_cast<unsigned char>(s[i + 2]);
      AppendUnitEscape(out, 0xD000 | ((b1 & 0x3F) << 6) | (b2 & 0x3F));
      i += 2;
    } else {
      AppendAsciiEscape(out, c);
    }
    run = i + 1;
  }
  out.append(s, run, std::string_view::npos);
  out += '"';
}

// Compact form: every UTF-16 code unit above U+007F as an escape. A maximal run of non-ASCII
// bytes holds whole UTF-8 sequences, so it is converted to UTF-16 as one piece.
void AppendCompactString(std::string& out, std::string_view s) {
  out += '"';
  std::size_t i = 0;
  while (i < s.size()) {
    const std::size_t run = i;
    while (i < s.size()) {
      const auto c = static_cast<unsigned char>(s[i]);
      if (c >= 0x80 || c < 0x20 || c == '"' || c == '\\') break;
      ++i;
    }
    out.append(s, run, i - run);
    if (i == s.size()) break;
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      AppendAsciiEscape(out, c);
      ++i;
      continue;
    }
    const std::size_t start = i;
    while (i < s.size() && static_cast<unsigned char>(s[i]) >= 0x80) ++i;
    for (const char16_t unit : text::ToUtf16(s.substr(start, i - start))) {
      AppendUnitEscape(out, unit);
    }
  }
  out += '"';
}

void AppendScalar(std::string& out, const Value& v,
                  void (*appendString)(std::string&, std::string_view)) {
  switch (v.GetKind()) {
    case Kind::Null:
      out += "null";
      break;
    case Kind::Boolean:
      out += v.BoolValue() ? "true" : "false";
      break;
    case Kind::Number:
      out += v.Text();
      break;
    case Kind::String:
      appendString(out, v.Text());
      break;
    case Kind::Array:
    case Kind::Object:
      break;
  }
}

void AppendIndent(std::string& out, int level) {
  out.append(2 * static_cast<std::size_t>(level), ' ');
}

void AppendIndented(std::string& out, const Value& v, int level) {
  if (!v.IsArray() && !v.IsObject()) {
    AppendScalar(out, v, AppendIndentedString);
    return;
  }
  const bool isArray = v.IsArray();
  const std::size_t count = isArray ? v.Items().size() : v.Members().size();
  out += isArray ? "[\r\n" : "{\r\n";
  for (std::size_t i = 0; i < count; ++i) {
    AppendIndent(out, level + 1);
    if (isArray) {
      AppendIndented(out, v.Items()[i], level + 1);
    } else {
      AppendIndentedString(out, v.Members()[i].first);
      out += ": ";
      AppendIndented(out, v.Members()[i].second, level + 1);
    }
    out += i + 1 < count ? ",\r\n" : "\r\n";
  }
  AppendIndent(out, level);
  out += isArray ? ']' : '}';
}

void AppendCompact(std::string& out, const Value& v) {
  if (v.IsArray()) {
    out += '[';
    for (std::size_t i = 0; i < v.Items().size(); ++i) {
      if (i > 0) out += ',';
      AppendCompact(out, v.Items()[i]);
    }
    out += ']';
  } else if (v.IsObject()) {
    out += '{';
    for (std::size_t i = 0; i < v.Members().size(); ++i) {
      if (i > 0) out += ',';
      AppendCompactString(out, v.Members()[i].first);
      out += ':';
      AppendCompact(out, v.Members()[i].second);
    }
    out += '}';
  } else {
    AppendScalar(out, v, AppendCompactString);
  }
}

}  // namespace

std::string WriteIndented(const Value& value) {
  std::string out;
  AppendIndented(out, value, 0);
  return out;
}

std::string WriteCompact(const Value& value) {
  std::string out;
  AppendCompact(out, value);
  return out;
}

}  // namespace json
