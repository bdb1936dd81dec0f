#pragma once
// JSON text as the system reads and writes it: a strict RFC 8259 parser into a tree that keeps
// member order, duplicate members and every number's text exactly as written, and the two
// writers whose byte-exact output the package and Claude's metadata files depend on.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace json {

enum class Kind { Null, Boolean, Number, String, Array, Object };

class Value;
using Member = std::pair<std::string, Value>;

class Value {
public:
  Value() = default;  // null
  static Value Null() { return Value(); }
  static Value Bool(bool b);
  static Value Number(std::string textAsWritten);  // the caller vouches for valid JSON number text
  static Value Integer(std::int64_t n);
  static Value String(std::string utf8);
  static Value Array();
  static Value Object();

  Kind GetKind() const { return FKind; }
  bool IsNull() const { return FKind == Kind::Null; }
  bool IsBool() const { return FKind == Kind::Boolean; }
  bool IsNumber() const { return FKind == Kind::Number; }
  bool IsString() const { return FKind == Kind::String; }
  bool IsArray() const { return FKind == Kind::Array; }
  bool IsObject() const { return FKind == Kind::Object; }

  bool BoolValue() const { return FFlag; }
  // A string's decoded value (UTF-8; a lone \u surrogate is kept in its three-byte form so
  // that it can be written back), or a number's text exactly as written.
  const std::string& Text() const { return FText; }

  const std::vector<Value>& Items() const { return FItems; }
  std::vector<Value>& Items() { return FItems; }
  const std::vector<Member>& Members() const { return FMembers; }
  std::vector<Member>& Members() { return FMembers; }

  // The first member of that exact name, or nullptr (also when this is no object).
  const Value* Find(std::string_view key) const;
  // Appends (objects) or pushes (arrays); returns the added value.
  Value& Add(std::string key, Value value);
  Value& Push(Value value);
  // Removes the first member of that exact name; the others keep their order.
  bool RemoveFirst(std::string_view key);

  // Same kind and content: member order, duplicates and number text as written all count.
  friend bool operator==(const Value&, const Value&) = default;

private:
  Kind FKind = Kind::Null;
  bool FFlag = false;
  std::string FText;
  std::vector<Value> FItems;
  std::vector<Member> FMembers;
};

class ParseError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Deeper nesting than this is a parse error, never a stack overflow.
constexpr int kMaxDepth = 512;

// Parses UTF-8 text holding one JSON value. A UTF-8 byte-order mark at the start is skipped,
// white space may surround the value; anything else after it, invalid UTF-8 and nesting
// beyond kMaxDepth are errors. Throws ParseError.
Value Parse(std::string_view utf8);

// The indented form of the package's manifest: CR LF, two spaces per level, short escapes
// for " \ \b \f \n \r \t, \u00XX (upper case) for other controls, everything else raw UTF-8,
// no line end after the closing bracket; an empty array or object spans two lines.
std::string WriteIndented(const Value& value);

// The compact form of Claude's metadata files: no white space, numbers as written, short
// escapes as above, and \uXXXX (upper case) for other controls and every UTF-16 code unit
// above U+007F (characters outside the BMP as surrogate pairs).
std::string WriteCompact(const Value& value);

}  // namespace json
