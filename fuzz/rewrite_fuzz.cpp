// RewriteJsonPaths on arbitrary bytes: the output differs from the input exactly in the string
// tokens whose decoded value the mapper maps, and an identity mapper hands the input back.
// TJsonPathStream, fed the same bytes in pieces, gives exactly the same output.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "paths/uPfade.h"
#include "tests/paths/rewrite_check.h"

namespace {

// Pieces of 1 to 67 bytes, their lengths drawn from the input's first byte.
std::string Streamed(const std::string& input, const TPathMapper& mapper) {
  TJsonPathStream stream(mapper);
  std::string out;
  std::size_t at = 0;
  std::size_t length = input.empty() ? 1 : 1 + static_cast<unsigned char>(input[0]) % 67;
  while (input.size() - at > length) {
    out += stream.Write(input.substr(at, length));
    at += length;
    length = 1 + (length * 7 + 3) % 67;
  }
  return out + stream.WriteLast(input.substr(at));
}

void Check(const std::string& input, const TPathMapper& mapper) {
  const std::string output = RewriteJsonPaths(input, mapper);
  const std::string violation = rewrite_check::Violation(input, output, mapper);
  if (!violation.empty()) {
    std::fprintf(stderr, "%s\n", violation.c_str());
    std::abort();
  }
  if (Streamed(input, mapper) != output) {
    std::fprintf(stderr, "rewritten in pieces, the text differs from its whole rewriting\n");
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const TPathMapper macToWindows(
      {TPathRule::Create("/Users/demo", "C:\\Users\\demo"),
       TPathRule::Create("/Users/demo/work", "D:\\"), TPathRule::Create("/tmp", "D:\\tmp"),
       TPathRule::Create("/", "E:\\mac")},
      {.SourceWindows = false});
  static const TPathMapper windowsToWindows(
      {TPathRule::Create("C:\\Users\\Demo", "D:\\Daten"), TPathRule::Create("C:\\", "E:\\")},
      {.SourceWindows = true});
  static const TPathMapper identity({}, {.SourceWindows = false});

  const std::string input(reinterpret_cast<const char*>(data), size);
  Check(input, macToWindows);
  Check(input, windowsToWindows);

  std::string copy = input;
  const char* buffer = copy.data();
  const bool onHeap = copy.size() > std::string().capacity();
  const std::string same = RewriteJsonPaths(std::move(copy), identity);
  if (same != input || (onHeap && same.data() != buffer)) std::abort();
  return 0;
}
