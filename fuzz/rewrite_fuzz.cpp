// RewriteJsonPaths on arbitrary bytes: the output differs from the input exactly in the string
// tokens whose decoded value the mapper maps, and an identity mapper hands the input back.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "paths/uPfade.h"
#include "tests/paths/rewrite_check.h"

namespace {

void Check(const std::string& input, const TPathMapper& mapper) {
  const std::string output = RewriteJsonPaths(input, mapper);
  const std::string violation = rewrite_check::Violation(input, output, mapper);
  if (!violation.empty()) {
    std::fprintf(stderr, "%s\n", violation.c_str());
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const TPathMapper macToWindows({TPathRule::Create("/Users/demo", "C:\\Users\\demo"),
                                         TPathRule::Create("/Users/demo/work", "D:\\"),
                                         TPathRule::Create("/tmp", "D:\\tmp"), TPathRule::Create("/", "E:\\mac")},
                                        false, true);
  static const TPathMapper windowsToWindows({TPathRule::Create("C:\\Users\\Demo", "D:\\Daten"),
                                             TPathRule::Create("C:\\", "E:\\")},
                                            true, true);
  static const TPathMapper identity({}, false, true);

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
