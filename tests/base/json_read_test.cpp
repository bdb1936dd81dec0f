/*
 * Checks the readers that turn a JSON value into a text, a whole number, a double, a bool or a
 * rounded integer, or into nothing when it does not fit. Each test gives one reader and a table to
 * CheckRows, which parses the input, calls the reader with a pointer to the value and compares the
 * answer. With every reader null, an array and a missing member give no value. The readers differ
 * in how they treat fractions, exponents and numbers out of range, and the tables fix those
 * limits.
 */
#include "base/json_read.h"

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace {

// Each row names a member value as JSON text; an empty text stands for a missing member.
template <typename T>
struct Row {
  // Empty text is no JSON, so it is free to mark the missing member. The empty JSON string is a
  // different case and is written with its two quotes.
  std::string input;
  // An empty optional says that the reader must give no value, which is not the same as 0, false
  // or an empty text.
  std::optional<T> expected;
};

// T has to be named in each call, because it cannot be deduced from the nested braces of a table;
// the reader's type can.
template <typename T, typename Reader>
void CheckRows(Reader read, std::initializer_list<Row<T>> rows) {
  for (const Row<T>& row : rows) {
    const std::string& input = row.input;
    // Empty input must not reach Parse, which throws on it. The default value made instead is
    // never looked at, since the reader then gets a null pointer.
    const json::Value v = input.empty() ? json::Value() : json::Parse(input);
    // Doubles are compared exactly, without a tolerance. As -0.0 equals 0.0, the sign of a zero is
    // not checked.
    EXPECT_EQ(read(input.empty() ? nullptr : &v), row.expected) << "input: " << input;
  }
}

constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Numbers come back as they were written, so 1.50 keeps its last zero, and the booleans become
// words. An empty string is a text of length zero and not a missing one.
TEST(JsonRead, Text) {
  CheckRows<std::string>(json::ReadText, {
                                             {R"("abc")", "abc"},
                                             {R"("")", ""},
                                             {"-0", "-0"},
                                             {"1E+2", "1E+2"},
                                             {"1.50", "1.50"},
                                             {"true", "true"},
                                             {"false", "false"},
                                             {"null", std::nullopt},
                                             {"[]", std::nullopt},
                                             {R"({"a":"b"})", std::nullopt},
                                             {"", std::nullopt},
                                         });
}

// The spelling decides, not the value: 1.0 and 1E2 are whole numbers in value, but a point or an
// exponent rules them out. A string is held to the same spelling, with no space or plus sign
// allowed.
TEST(JsonRead, WholeNumber) {
  // The rows just past kMin and kMax give nothing; they are neither clamped nor wrapped round. A
  // bare true counts as 1, but the word in quotes is no number.
  CheckRows<std::int64_t>(json::ReadWholeNumber, {
                                                     {"1700000000000", 1700000000000},
                                                     {"-0", 0},
                                                     {"-9223372036854775808", kMin},
                                                     {"9223372036854775807", kMax},
                                                     {"9223372036854775808", std::nullopt},
                                                     {"-9223372036854775809", std::nullopt},
                                                     {"1.5", std::nullopt},
                                                     {"1.0", std::nullopt},
                                                     {"1e12", std::nullopt},
                                                     {"1E2", std::nullopt},
                                                     {R"("1700000000000")", 1700000000000},
                                                     {R"("-5")", -5},
                                                     {R"("1.0")", std::nullopt},
                                                     {R"("1e3")", std::nullopt},
                                                     {R"(" 5")", std::nullopt},
                                                     {R"("5 ")", std::nullopt},
                                                     {R"("+5")", std::nullopt},
                                                     {R"("")", std::nullopt},
                                                     {R"("abc")", std::nullopt},
                                                     {R"("true")", std::nullopt},
                                                     {"true", 1},
                                                     {"false", 0},
                                                     {"null", std::nullopt},
                                                     {"[1]", std::nullopt},
                                                     {"{}", std::nullopt},
                                                     {"", std::nullopt},
                                                 });
}

// A number out of range still gives a value: infinity with its sign when too large, 0 when too
// small. Only input that is no number gives nothing.
TEST(JsonRead, Float) {
  // 1000000000e-320 is 1e-311, below the smallest normal double but still held as a subnormal one,
  // so it must not become 0. The two long rows have misleading exponents: 1 with 400 zeros and
  // e-10 is 10^390, too large, while 400 zeros after the point, a 1 and e10 make 10^-391, too
  // small.
  CheckRows<double>(
      json::ReadFloat,
      {
          {"1.5", 1.5},
          {"-0", 0.0},
          {"1E+2", 100.0},
          {"1700000000000", 1700000000000.0},
          {R"("2.5e1")", 25.0},
          {R"("-7")", -7.0},
          {"true", 1.0},
          {"false", 0.0},
          {"1e400", kInf},
          {"-1e400", -kInf},
          {"1e-400", 0.0},
          {"0.0000001e-400", 0.0},
          {"0e400", 0.0},
          {"1000000000e-320", 1e-311},
          // Out of range where the digits, not the exponent's sign, decide the direction.
          {"1" + std::string(400, '0') + "e-10", kInf},
          {"0." + std::string(400, '0') + "1e10", 0.0},
          {R"("1,5")", std::nullopt},  // a German decimal comma is no JSON number
          {R"("abc")", std::nullopt},
          {R"("")", std::nullopt},
          {"null", std::nullopt},
          {"[]", std::nullopt},
          {"", std::nullopt},
      });
}

// A number is false only when it is zero. That has to be judged by its digits, because 1e-400
// turns into 0 as a double and would wrongly read as false.
TEST(JsonRead, Bool) {
  // Strings may hold true or false in any of the letter cases listed, or a number, which then
  // follows the number rule: "0" is false and "1.5" is true. Other words, the empty string and a
  // space before the word give nothing.
  CheckRows<bool>(json::ReadBool, {
                                      {"true", true},
                                      {"false", false},
                                      {R"("TRUE")", true},
                                      {R"("False")", false},
                                      {R"("yes")", std::nullopt},
                                      {R"(" true")", std::nullopt},
                                      {"0", false},
                                      {"-0", false},
                                      {"0.0e5", false},
                                      {"2", true},
                                      {"-1", true},
                                      {"0.5", true},
                                      {"1e-400", true},  // too small for a double, but not zero
                                      {R"("0")", false},
                                      {R"("1.5")", true},
                                      {R"("")", std::nullopt},
                                      {"null", std::nullopt},
                                      {"{}", std::nullopt},
                                      {"[true]", std::nullopt},
                                      {"", std::nullopt},
                                  });
}

// Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4, on the negative side too.
// Unlike ReadWholeNumber this reader takes fractions and exponents, so 1.7e12 is fine here.
TEST(JsonRead, RoundedInteger) {
  // At the size of these time-like values a double still holds a half exactly: 1700000000000.5
  // goes down to the even 1700000000000, and 1700000000001.5 up to 1700000000002. The smallest
  // whole number is -2^63, which a double holds exactly, so it passes. 1e400 is infinite as a
  // double and gives nothing, while 1e-400 rounds to 0.
  CheckRows<std::int64_t>(json::ReadRoundedInteger,
                          {
                              {"1700000000000", 1700000000000},
                              {"2.5", 2},
                              {"3.5", 4},
                              {"-2.5", -2},
                              {"-3.5", -4},
                              {"0.5", 0},
                              {"-0.5", 0},
                              {"2.4999", 2},
                              {"2.5000001", 3},
                              {"1.7e12", 1700000000000},
                              {R"("1700000000000.5")", 1700000000000},
                              {R"("1700000000001.5")", 1700000000002},
                              {"true", 1},
                              {"false", 0},
                              {"-9223372036854775808", kMin},
                              // As a double this is 2^63, one past the largest whole number.
                              {"9223372036854775807", std::nullopt},
                              {"9.3e18", std::nullopt},
                              {"-9.3e18", std::nullopt},
                              {"1e400", std::nullopt},
                              {"1e-400", 0},
                              {R"("x")", std::nullopt},
                              {"null", std::nullopt},
                              {"[1]", std::nullopt},
                              {"", std::nullopt},
                          });
}

}  // namespace
