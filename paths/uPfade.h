#pragma once
// Paths from another computer made local: the path rules and their longest-match mapper, the
// project-key rule, and the rewriting of paths inside JSON and JSONL text. Portable.
#include "paths/json_rewrite.h"
#include "paths/json_string.h"
#include "paths/path_mapper.h"
#include "paths/project_key.h"
#include "paths/rule_target.h"
