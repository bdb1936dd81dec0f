#pragma once
// Whether a rule's target names a folder of this computer from its root. The target is
// written into metadata and transcripts as it stands, so a relative one ("X") would send every
// session to a folder that depends on whichever program reads the path later, and Claude finds
// none of them. The window marks such a rule and every import refuses it before writing.
#include <string>
#include <string_view>
#include <vector>

#include "paths/path_mapper.h"

// A Windows folder named from a root: a drive's (C:\, C:/...) or a share's
// (\\server\share...), blanks at either end aside. "C:" alone would be that drive's current
// folder, "\x" the current drive's.
bool IsFullWindowsFolder(std::string_view folder);

// The folder without separators at its end; a drive's root keeps its own ("C:\"), since "C:"
// alone would mean that drive's current folder.
std::string WithoutTrailingSeparators(std::string_view folder);

// The rule is one the mapper keeps (both sides not blank) and its target is no full folder.
bool HasRelativeTarget(const TPathRule& rule);

// "Die Regel „FROM“ → „TO“ hat kein vollständiges Ziel: ...", one per refused rule, in order.
std::vector<std::string> RelativeTargetProblems(const std::vector<TPathRule>& rules);

// The problems one per line (CR LF between them); empty when there is none.
std::string RelativeTargetsText(const std::vector<TPathRule>& rules);

// Raises TError with RelativeTargetsText when there is a problem.
void RequireFullTargets(const std::vector<TPathRule>& rules);
