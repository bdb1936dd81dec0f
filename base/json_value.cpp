/*
 * Builds JSON values and finds, appends and removes their children, scanning members from the
 * front in insertion order.
 */
#include <algorithm>

#include "base/json.h"

namespace json {

Value Value::Bool(bool b) {
  Value v;
  v.FKind = Kind::Boolean;
  v.FFlag = b;
  return v;
}

Value Value::Number(std::string textAsWritten) {
  Value v;
  v.FKind = Kind::Number;
  v.FText = std::move(textAsWritten);
  return v;
}

// Kept as decimal text like a parsed number, so all 64 bits survive without passing through a
// double.
Value Value::Integer(std::int64_t n) { return Number(std::to_string(n)); }

Value Value::String(std::string utf8) {
  Value v;
  v.FKind = Kind::String;
  v.FText = std::move(utf8);
  return v;
}

Value Value::Array() {
  Value v;
  v.FKind = Kind::Array;
  return v;
}

Value Value::Object() {
  Value v;
  v.FKind = Kind::Object;
  return v;
}

const Value* Value::Find(std::string_view key) const {
  if (FKind != Kind::Object) return nullptr;
  for (const Member& m : FMembers) {
    if (m.first == key) return &m.second;
  }
  return nullptr;
}

// An existing name is not replaced: after adding "a" twice, Find still returns the first.
Value& Value::Add(std::string key, Value value) {
  return FMembers.emplace_back(std::move(key), std::move(value)).second;
}

Value& Value::Push(Value value) { return FItems.emplace_back(std::move(value)); }

// A later duplicate, if present, becomes the one Find returns.
bool Value::RemoveFirst(std::string_view key) {
  const auto it = std::find_if(FMembers.begin(), FMembers.end(),
                               [key](const Member& m) { return m.first == key; });
  if (it == FMembers.end()) return false;
  FMembers.erase(it);
  return true;
}

}  // namespace json
