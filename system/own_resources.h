#pragma once
// What this program carries in its own executable: the strings of its version resource, which
// `--version` and the about box show, and data resources such as the licence notices.
#include <string>

struct TVersionStrings {
  std::string ProductName;
  std::string ProductVersion;
  std::string LegalCopyright;
};

// The strings of the executable's version resource, in the first language it lists; empty
// strings when it has none.
TVersionStrings OwnVersionStrings();

// "Mappenzug 1.0": the product name and version of a version resource.
std::string VersionLine(const TVersionStrings& strings);
// The same of the executable's own version resource.
std::string OwnVersionLine();

// The bytes of the executable's RCDATA resource id; empty when it has none.
std::string OwnResourceData(int id);
