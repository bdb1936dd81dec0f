#pragma once
// Folders whose names may be spelled with their letters composed in one place and decomposed
// in the other: macOS writes "ü" as "u" and U+0308, Windows as one character, and Windows
// compares names without normalising them, so the two spellings name two different folders.
#include <string_view>

// Whether the full folder path (C:\..., \\server\share\...) exists, also when a name on its way
// is spelled differently on disk, composed or decomposed (a folder copied from a Mac keeps the
// decomposed names macOS gave it). Only the folders on the way that the exact spelling does not
// find are listed.
bool IsFolderInAnySpelling(std::string_view path);
