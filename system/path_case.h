#pragma once
// Names as Windows compares them: letters in either case name the same file.
#include <string>
#include <string_view>

// A key equal for two names exactly when Windows takes them for the same name (each UTF-16
// unit upper-cased as the file system does, no other normalisation).
std::string PathCaseKey(std::string_view name);
