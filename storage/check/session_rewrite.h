#pragma once
// A session's metadata entry as the import writes it. Checking a package uses the same rule, so
// that a package called whole imports.
#include <string>
#include <string_view>

#include "paths/path_mapper.h"

inline constexpr std::string_view kSessionNotJsonText = "Sitzungseintrag ist kein gültiges JSON.";

// The metadata as the import writes it: the members that tie a session to the source
// computer's running application removed, compact JSON, paths rewritten. Raises
// kSessionNotJsonText for text that is no JSON object.
std::string RewriteSessionJson(std::string_view data, const TPathMapper& mapper);
