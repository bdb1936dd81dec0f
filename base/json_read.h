#pragma once
// Lenient reading of values from Claude's JSON files and the package manifest: a missing
// member, null or a value of another kind never fails; it takes the caller's default, except
// where a conversion below gives a value. Each function takes the member's value or nullptr.
#include <cstdint>
#include <optional>
#include <string>

#include "base/json.h"

namespace json {

// Text: a string's value; a number's or boolean's JSON literal text; otherwise none.
std::optional<std::string> ReadText(const Value* v);
// Whole number: a number written without fraction or exponent, a string holding such a
// number, true (1) or false (0); otherwise (1.5, 1e12, out of range, ...) none.
std::optional<std::int64_t> ReadWholeNumber(const Value* v);
// Floating-point: any number, a string holding a JSON number, true (1) or false (0).
std::optional<double> ReadFloat(const Value* v);
// Truth value: true/false; a number or a string holding a number (non-zero is true); a string
// reading "true" or "false" in any letter case.
std::optional<bool> ReadBool(const Value* v);
// A number read as floating-point and rounded to the nearest integer, halves to even.
std::optional<std::int64_t> ReadRoundedInteger(const Value* v);

}  // namespace json
