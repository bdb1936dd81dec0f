#pragma once
// Names of ZIP entries that do not declare UTF-8 are in the DOS code page 437, the code page
// that the ZIP format names for them.
#include <string>
#include <string_view>

namespace zip {

// Decodes code page 437 bytes to UTF-8. Bytes below 0x80 are ASCII.
std::string Cp437ToUtf8(std::string_view bytes);

}  // namespace zip
