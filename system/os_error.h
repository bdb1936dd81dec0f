#pragma once
// The operating system's own text for an error code, which ends every file-system message.
#include <cstdint>
#include <string>
#include <string_view>

// The system's message for an error code, without trailing blanks, line ends and full stops.
std::string OsErrorText(std::uint32_t code);

// Throws TError with pattern (one of storage/files/fs.h's, for example) filled with path and the
// system's text for code.
[[noreturn]] void ThrowOsError(std::string_view pattern, std::string_view path, std::uint32_t code);
