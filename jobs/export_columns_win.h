#pragma once
// The export list's columns as the window and the command line show them; the last activity in
// the user's time zone and regional settings.
#include <array>
#include <string>

#include "storage/local/catalogue.h"

// The five column texts of one row: title, project, last activity, size, state.
std::array<std::string, 5> ExportColumnTexts(const TLocalSession& session);
