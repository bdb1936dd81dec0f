#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/text.h"

namespace json {
namespace {

// An open array or object. Open containers are kept on an explicit stack rather than the
// call stack, so that hostile nesting ends in a ParseError at kMaxDepth whatever the thread's
// stack size.
struct Frame {
  bool isArray;
  std::size_t first;  // where its finished elements or members start on the scratch stack
};

class Parser {
public:
  explicit Parser(std::string_view AText) : FText(AText) {}

  Value Run() {
    if (FText.substr(0, 3) == "\xEF\xBB\xBF") FPos = 3;
    Value result = ParseDocument();
    SkipSpace();
    if (FPos != FText.size()) Fail("data after the value");
    return result;
  }

private:
  [[noreturn]] void Fail(const char* what) const {
    throw ParseError(std::string(what) + " at byte " + std::to_string(FPos));
  }

  bool AtEnd() const { return FPos >= FText.size(); }
  char Peek() const { return AtEnd() ? '\0' : FText[FPos]; }

  void SkipSpace() {
    while (!AtEnd()) {
      const char c = FText[FPos];
      if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return;
      ++FPos;
    }
  }

  void Expect(char c) {
    SkipSpace();
    if (Peek() != c) Fail("unexpected character");
    ++FPos;
  }

  // Reads values iteratively: an opening bracket pushes a frame, a finished value is handed
  // to the innermost frame, a closing bracket pops the frame as a finished value.
  Value ParseDocument() {
    while (true) {
      SkipSpace();
      Value done;
      if (!OpenOrScalar(done)) continue;
      while (true) {
        if (FFrames.empty()) return done;
        const Frame top = FFrames.back();
        if (top.isArray) {
          FOpenItems.push_back(std::move(done));
        } else {
          FOpenMembers.back().second = std::move(done);
        }
        SkipSpace();
        const char c = Peek();
        if (c == ',') {
          ++FPos;
          if (!top.isArray) OpenMember();
          break;
        }
        if (c != (top.isArray ? ']' : '}')) Fail("expected ',' or closing bracket");
        ++FPos;
        done = Close(top);
        FFrames.pop_back();
      }
    }
  }

  // Either opens a container (returns false: a first element or member follows) or yields a
  // finished value in done (returns true). An empty container is finished at once.
  bool OpenOrScalar(Value& done) {
    const char c = Peek();
    if (c != '[' && c != '{') {
      done = ParseScalar();
      return true;
    }
    if (static_cast<int>(FFrames.size()) >= kMaxDepth) Fail("nesting too deep");
    const bool isArray = c == '[';
    ++FPos;
    SkipSpace();
    if (Peek() == (isArray ? ']' : '}')) {
      ++FPos;
      done = isArray ? Value::Array() : Value::Object();
      return true;
    }
    FFrames.push_back({isArray, isArray ? FOpenItems.size() : FOpenMembers.size()});
    if (!isArray) OpenMember();
    return false;
  }

  void OpenMember() { FOpenMembers.emplace_back(ParseMemberName(), Value()); }

  // Elements are collected on the scratch stacks and moved once into a container of the
  // exact size: large arrays cost neither repeated growth nor twice their memory.
  Value Close(const Frame& frame) {
    if (frame.isArray) {
      Value v = Value::Array();
      MoveTail(FOpenItems, frame.first, v.Items());
      return v;
    }
    Value v = Value::Object();
    MoveTail(FOpenMembers, frame.first, v.Members());
    return v;
  }

  template <typename T>
  static void MoveTail(std::vector<T>& from, std::size_t first, std::vector<T>& to) {
    to.reserve(from.size() - first);
    std::move(from.begin() + static_cast<std::ptrdiff_t>(first), from.end(),
              std::back_inserter(to));
    from.erase(from.begin() + static_cast<std::ptrdiff_t>(first), from.end());
  }

  std::string ParseMemberName() {
    SkipSpace();
    if (Peek() != '"') Fail("expected a member name");
    std::string name = ParseString();
    Expect(':');
    return name;
  }

  Value ParseScalar() {
    switch (Peek()) {
      case '"':
        return Value::String(ParseString());
      case 't':
        ParseLiteral("true");
        return Value::Bool(true);
      case 'f':
        ParseLiteral("false");
        return Value::Bool(false);
      case 'n':
        ParseLiteral("null");
        return Value::Null();
      default:
        return Value::Number(ParseNumber());
    }
  }

  void ParseLiteral(std::string_view word) {
    if (FText.substr(FPos, word.size()) != word) Fail("invalid literal");
    FPos += word.size();
  }

  bool Digit() const { return Peek() >= '0' && Peek() <= '9'; }

  void Digits() {
    if (!Digit()) Fail("expected a digit");
    while (Digit()) ++FPos;
  }

  std::string ParseNumber() {
    const std::size_t start = FPos;
    if (Peek() == '-') ++FPos;
    if (Peek() == '0') {
      ++FPos;
    } else {
      Digits();
    }
    if (Peek() == '.') {
      ++FPos;
      Digits();
    }
    if (Peek() == 'e' || Peek() == 'E') {
      ++FPos;
      if (Peek() == '+' || Peek() == '-') ++FPos;
      Digits();
    }
    return std::string(FText.substr(start, FPos - start));
  }

  // Length of the well-formed UTF-8 sequence at FPos (no overlong forms, no encoded
  // surrogates, nothing above U+10FFFF), or 0.
  std::size_t Utf8SequenceLength() const {
    const auto lead = static_cast<unsigned char>(FText[FPos]);
    const std::size_t len = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if (FText.size() - FPos < len || !text::IsValidUtf8(FText.substr(FPos, len))) return 0;
    return len;
  }

  // The end of the run of ASCII characters from i on that a string holds as they are.
  std::size_t PlainAsciiEnd(std::size_t i) const {
    const char* const data = FText.data();
    const std::size_t size = FText.size();
    while (i < size) {
      const auto c = static_cast<unsigned char>(data[i]);
      if (c < 0x20 || c >= 0x80 || c == '"' || c == '\\') break;
      ++i;
    }
    return i;
  }

  std::string ParseString() {
    ++FPos;  // the opening quotation mark
    std::string out;
    while (true) {
      // Characters held as they are are copied in runs, not one by one.
      const std::size_t run = FPos;
      while (true) {
        FPos = PlainAsciiEnd(FPos);
        if (AtEnd() || static_cast<unsigned char>(FText[FPos]) < 0x80) break;
        const std::size_t len = Utf8SequenceLength();
        if (len == 0) Fail("invalid UTF-8");
        FPos += len;
      }
      out.append(FText.data() + run, FPos - run);
      if (AtEnd()) Fail("unterminated string");
      const char c = FText[FPos];
      if (c == '"') {
        ++FPos;
        return out;
      }
      if (c != '\\') Fail("control character in string");
      ++FPos;
      ParseEscape(out);
    }
  }

  void ParseEscape(std::string& out) {
    const char c = Peek();
    ++FPos;
    switch (c) {
      case '"':
        out += '"';
        return;
      case '\\':
        out += '\\';
        return;
      case '/':
        out += '/';
        return;
      case 'b':
        out += '\b';
        return;
      case 'f':
        out += '\f';
        return;
      case 'n':
        out += '\n';
        return;
      case 'r':
        out += '\r';
        return;
      case 't':
        out += '\t';
        return;
      case 'u':
        break;
      default:
        --FPos;
        Fail("invalid escape");
    }
    char32_t unit = ParseHex4();
    if (unit >= 0xD800 && unit <= 0xDBFF && FText.substr(FPos, 2) == "\\u") {
      const std::size_t mark = FPos;
      FPos += 2;
      const char32_t low = ParseHex4();
      if (low >= 0xDC00 && low <= 0xDFFF) {
        unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
      } else {
        FPos = mark;  // the next escape stands on its own
      }
    }
    // A surrogate left alone is stored in its three-byte form so the writers can restore it.
    text::AppendUtf8(out, unit);
  }

  char32_t ParseHex4() {
    char32_t value = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = Peek();
      int digit;
      if (c >= '0' && c <= '9') {
        digit = c - '0';
      } else if (c >= 'a' && c <= 'f') {
        digit = c - 'a' + 10;
      } else if (c >= 'A' && c <= 'F') {
        digit = c - 'A' + 10;
      } else {
        Fail("invalid \\u escape");
      }
      value = value * 16 + static_cast<char32_t>(digit);
      ++FPos;
    }
    return value;
  }

  std::string_view FText;
  std::size_t FPos = 0;
  std::vector<Frame> FFrames;
  std::vector<Value> FOpenItems;     // finished elements of the open arrays, innermost last
  std::vector<Member> FOpenMembers;  // members of the open objects, innermost last
};

}  // namespace

Value Parse(std::string_view utf8) { return Parser(utf8).Run(); }

}  // namespace json
