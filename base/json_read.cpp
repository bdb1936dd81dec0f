#include "base/json_read.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

#include "base/text.h"

namespace json {
namespace {

struct NumberShape {
  bool valid = false;
  bool whole = false;  // no fraction, no exponent
};

// Whether the whole text is one JSON number, and of which shape. Strings that "hold a
// number" are held to the same grammar as number literals.
NumberShape ShapeOf(std::string_view t) {
  std::size_t i = 0;
  auto digits = [&] {
    const std::size_t start = i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
    return i > start;
  };
  if (i < t.size() && t[i] == '-') ++i;
  if (i < t.size() && t[i] == '0') {
    ++i;
  } else if (!digits()) {
    return {};
  }
  bool whole = true;
  if (i < t.size() && t[i] == '.') {
    ++i;
    if (!digits()) return {};
    whole = false;
  }
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    if (!digits()) return {};
    whole = false;
  }
  if (i != t.size()) return {};
  return {true, whole};
}

// The number text of a number, or of a string holding a JSON number; otherwise empty.
std::optional<std::string_view> NumberText(const Value* v) {
  if (v == nullptr) return std::nullopt;
  if (v->IsNumber() || (v->IsString() && ShapeOf(v->Text()).valid)) {
    return std::string_view(v->Text());
  }
  return std::nullopt;
}

std::optional<std::int64_t> WholeFromText(std::string_view t) {
  if (!ShapeOf(t).whole) return std::nullopt;
  std::int64_t n = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
  if (ec != std::errc() || end != t.data() + t.size()) return std::nullopt;  // out of range
  return n;
}

bool IsZero(std::string_view numberText) {
  for (const char c : numberText) {
    if (c == 'e' || c == 'E') break;
    if (c >= '1' && c <= '9') return false;
  }
  return true;
}

// Whether a number too large or too small for a double is large: the sign of the decimal
// exponent of its first significant digit (1e400: 400; 0.001e-398: -401) tells.
bool OverflowsRatherThanUnderflows(std::string_view t) {
  const std::size_t start = t[0] == '-' ? 1 : 0;
  const std::size_t e = std::min(t.find_first_of("eE"), t.size());
  const std::string_view mantissa = t.substr(start, e - start);
  const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
  const std::string_view integer = mantissa.substr(0, point);
  const std::string_view fraction = mantissa.substr(std::min(point + 1, mantissa.size()));
  long long lead = 0;
  if (const std::size_t nz = integer.find_first_not_of('0'); nz != std::string_view::npos) {
    lead = static_cast<long long>(integer.size() - nz) - 1;
  } else {
    lead = -static_cast<long long>(fraction.find_first_not_of('0')) - 1;
  }
  long long exponent = 0;
  std::size_t i = e + 1;
  const bool negative = i < t.size() && t[i] == '-';
  if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
  for (; i < t.size() && exponent < 1'000'000'000; ++i) exponent = exponent * 10 + (t[i] - '0');
  return lead + (negative ? -exponent : exponent) > 0;
}

double FloatFromText(std::string_view t) {
  double d = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), d);
  if (ec == std::errc::result_out_of_range) {
    d = OverflowsRatherThanUnderflows(t) ? std::numeric_limits<double>::infinity() : 0.0;
    if (t[0] == '-') d = -d;
  }
  return d;
}

}  // namespace

std::optional<std::string> ReadText(const Value* v) {
  if (v == nullptr) return std::nullopt;
  switch (v->GetKind()) {
    case Kind::String:
    case Kind::Number:
      return v->Text();
    case Kind::Boolean:
      return std::string(v->BoolValue() ? "true" : "false");
    default:
      return std::nullopt;
  }
}

std::optional<std::int64_t> ReadWholeNumber(const Value* v) {
  if (v != nullptr && v->IsBool()) return v->BoolValue() ? 1 : 0;
  if (const auto t = NumberText(v)) return WholeFromText(*t);
  return std::nullopt;
}

std::optional<double> ReadFloat(const Value* v) {
  if (v != nullptr && v->IsBool()) return v->BoolValue() ? 1.0 : 0.0;
  if (const auto t = NumberText(v)) return FloatFromText(*t);
  return std::nullopt;
}

std::optional<bool> ReadBool(const Value* v) {
  if (v != nullptr && v->IsBool()) return v->BoolValue();
  if (v != nullptr && v->IsString()) {
    if (text::EqualsIgnoreAsciiCase(v->Text(), "true")) return true;
    if (text::EqualsIgnoreAsciiCase(v->Text(), "false")) return false;
  }
  // Decided on the digits, so that 1e-400 (no double) still counts as non-zero.
  if (const auto t = NumberText(v)) return !IsZero(*t);
  return std::nullopt;
}

std::optional<std::int64_t> ReadRoundedInteger(const Value* v) {
  const auto d = ReadFloat(v);
  if (!d || !std::isfinite(*d)) return std::nullopt;
  // Halves to even, independent of the floating-point environment's rounding mode.
  const double floor = std::floor(*d);
  const double fraction = *d - floor;
  double rounded = floor;
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(floor, 2.0) != 0.0)) rounded = floor + 1;
  constexpr double kLimit = 9223372036854775808.0;  // 2^63
  if (rounded < -kLimit || rounded >= kLimit) return std::nullopt;
  return static_cast<std::int64_t>(rounded);
}

}  // namespace json
