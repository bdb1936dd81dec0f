/*
 * Builds JSON values and edits them in place: the static makers set the kind and the field it
 * uses, and Add and Push append to an object or array. Members keep insertion order and duplicate
 * keys stay, so Find and RemoveFirst scan from the front and take the first match.
 */
#include <algorithm>

#include "base/json.h"

namespace json {

Value Value::Bool(bool b) {
  Value v;
  v.kind_ = Kind::Boolean;
  v.flag_ = b;
  return v;
}

// The text is not checked here and the writers emit it verbatim, so it must already be a valid
// JSON number; 1.50 stays 1.50.
Value Value::Number(std::string textAsWritten) {
  Value v;
  v.kind_ = Kind::Number;
  v.text_ = std::move(textAsWritten);
  return v;
}

Value Value::Integer(std::int64_t n) { return Number(std::to_string(n)); }

Value Value::String(std::string utf8) {
  Value v;
  v.kind_ = Kind::String;
  v.text_ = std::move(utf8);
  return v;
}

Value Value::Array() {
  Value v;
  v.kind_ = Kind::Array;
  return v;
}

Value Value::Object() {
  Value v;
  v.kind_ = Kind::Object;
  return v;
}

const Value* Value::Find(std::string_view key) const {
  if (kind_ != Kind::Object) return nullptr;
  for (const Member& m : members_) {
    if (m.first == key) return &m.second;
  }
  return nullptr;
}

Value& Value::Add(std::string key, Value value) {
  return members_.emplace_back(std::move(key), std::move(value)).second;
}

Value& Value::Push(Value value) { return items_.emplace_back(std::move(value)); }

bool Value::RemoveFirst(std::string_view key) {
  const auto it = std::find_if(members_.begin(), members_.end(),
                               [key](const Member& m) { return m.first == key; });
  if (it == members_.end()) return false;
  members_.erase(it);
  return true;
}

}  // namespace json
