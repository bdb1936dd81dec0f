#pragma once
// The one exception type of the system: it carries the German message that the user sees.
#include <stdexcept>
#include <string>

class TError : public std::runtime_error {
public:
  explicit TError(const std::string& AMessage) : std::runtime_error(AMessage) {}
};
