// The parts of the file-system helpers that are rules about text: path forms and joins,
// name patterns and the display of byte counts. No operating-system call here.
#include <cstdio>
#include <string>

#include "base/error.h"
#include "base/text.h"
#include "storage/files/fs.h"

namespace {

constexpr std::string_view kLongPrefix = "\\\\?\\";
constexpr std::string_view kUncLongPrefix = "\\\\?\\UNC\\";

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool HasInvalidPathChars(std::string_view path) {
  for (const char c : path) {
    const auto code = static_cast<unsigned char>(c);
    if (code < 32 || c == '"' || c == '<' || c == '>' || c == '|') return true;
  }
  return false;
}

bool IsRooted(std::string_view name) {
  if (name.empty()) return false;
  if (name[0] == '\\' || name[0] == '/') return true;
  return name.size() >= 2 && IsAsciiLetter(name[0]) && name[1] == ':';
}

// Rounds a non-negative decimal value given by its significant digits (value = 0.digits *
// 10^pointPos) to `decimals` places, a half going away from zero, and writes it in fixed form.
std::string RoundDecimal(std::string digits, int pointPos, int decimals, std::string_view sep) {
  const int keep = pointPos + decimals;  // digits that survive the rounding
  if (keep < 0) {                        // below half a unit of the last place
    std::string zero(1, '0');
    if (decimals > 0) zero.append(sep).append(static_cast<std::size_t>(decimals), '0');
    return zero;
  }
  {
    const bool roundUp = keep < static_cast<int>(digits.size()) && digits[keep] >= '5';
    if (keep < static_cast<int>(digits.size())) digits.resize(keep);
    if (roundUp) {
      int i = keep - 1;
      for (; i >= 0 && digits[i] == '9'; --i) digits[i] = '0';
      if (i >= 0) {
        ++digits[i];
      } else {
        digits.insert(digits.begin(), '1');
        ++pointPos;
      }
    }
  }
  // Pad so that there are digits for every integer place and every decimal.
  if (pointPos <= 0) {
    digits.insert(0, static_cast<std::size_t>(1 - pointPos), '0');
    pointPos = 1;
  }
  const auto wanted = static_cast<std::size_t>(pointPos + decimals);
  if (digits.size() < wanted) digits.append(wanted - digits.size(), '0');
  std::string integerPart = digits.substr(0, pointPos);
  const std::size_t firstNonZero = integerPart.find_first_not_of('0');
  integerPart = firstNonZero == std::string::npos ? "0" : integerPart.substr(firstNonZero);
  if (decimals == 0) return integerPart;
  return integerPart + std::string(sep) + digits.substr(pointPos, decimals);
}

// The quotient with the given number of decimals: the double is first taken to 18 significant
// digits, and that decimal value is rounded half away from zero.
std::string FormatQuotient(double value, int decimals, std::string_view sep) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.17e", value);  // d.ddddddddddddddddde±x
  const std::string_view text(buffer);
  const std::size_t e = text.find('e');
  std::string digits;
  for (const char c : text.substr(0, e))
    if (c >= '0' && c <= '9') digits += c;
  const int exponent = std::stoi(std::string(text.substr(e + 1)));
  return RoundDecimal(digits, exponent + 1, decimals, sep);
}

}  // namespace

std::string ToLongPath(std::string_view path) {
  std::string p(path);
  for (char& c : p)
    if (c == '/') c = '\\';
  if (p.starts_with(kLongPrefix)) return p;
  if (p.starts_with("\\\\")) return std::string(kUncLongPrefix) + p.substr(2);
  return std::string(kLongPrefix) + p;
}

std::string JoinPath(std::string_view base, std::string_view relative) {
  std::string result(base);
  if (!result.ends_with('\\')) result += '\\';
  for (const char c : relative) result += (c == '/') ? '\\' : c;
  return result;
}

std::string CombinePath(std::string_view base, std::string_view name) {
  if (base.empty()) return std::string(name);
  if (name.empty()) return std::string(base);
  for (const std::string_view part : {base, name}) {
    if (HasInvalidPathChars(part))
      throw TError(text::Format("Ungültige Zeichen im Pfad: %s", {part}));
  }
  if (IsRooted(name)) return std::string(name);
  const char last = base.back();
  if (last == '\\' || last == '/' || last == ':') return std::string(base) + std::string(name);
  return std::string(base) + "\\" + std::string(name);
}

std::string ParentFolder(std::string_view path) {
  const std::size_t i = path.find_last_of("\\:");
  if (i == std::string_view::npos) return {};
  // A separator right after another separator or a drive colon is part of a root: keep it.
  const bool keepSeparator =
      path[i] == ':' || (i > 0 && (path[i - 1] == '\\' || path[i - 1] == ':'));
  return std::string(path.substr(0, keepSeparator ? i + 1 : i));
}

bool MatchesPattern(std::string_view name, std::string_view pattern) {
  // Classic wildcard match with one backtracking point for the last "*".
  std::size_t n = 0, p = 0, starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (p < pattern.size() &&
               (pattern[p] == '?' || text::AsciiLower(pattern[p]) == text::AsciiLower(name[n]))) {
      ++p;
      ++n;
    } else if (starP != std::string_view::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

std::string FormatSizeWith(std::int64_t bytes, std::string_view decimalSeparator) {
  if (bytes < 1000) return std::to_string(bytes) + " Byte";
  if (bytes < 1000000)
    return FormatQuotient(static_cast<double>(bytes) / 1000.0, 0, decimalSeparator) + " KB";
  if (bytes < 1000000000)
    return FormatQuotient(static_cast<double>(bytes) / 1000000.0, 1, decimalSeparator) + " MB";
  return FormatQuotient(static_cast<double>(bytes) / 1000000000.0, 2, decimalSeparator) + " GB";
}
