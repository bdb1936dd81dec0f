#pragma once
// Test helpers: the shared conformance data beside the project, and temporary folders.
#include <filesystem>
#include <functional>
#include <string>

#include "base/error.h"

namespace testsupport {

// The folder ../shared beside the project, in the form the test program's platform opens.
std::filesystem::path SharedDir();

// The message of the exception of type E that action raises, or noError when it raises none;
// any other exception passes through. Every test asserts messages through this (or through
// EXPECT_THROW_MSG, which uses it).
template <class E = TError>
std::string MessageOf(const std::function<void()>& action, std::string noError = "(no error)") {
  try {
    action();
  } catch (const E& e) {
    return e.what();
  }
  return noError;
}

// Reads a whole file as bytes.
std::string ReadAll(const std::filesystem::path& file);
void WriteAll(const std::filesystem::path& file, std::string_view bytes);

// A fresh, empty folder below the system's temporary folder, removed again on destruction.
class TempDir {
public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& Path() const { return FPath; }
  // The path as UTF-8 text, with the platform's separators.
  std::string Str() const;

private:
  std::filesystem::path FPath;
};

}  // namespace testsupport

// Expects that statement raises an exception of type exception whose message is expected.
#define EXPECT_THROW_MSG(statement, exception, expected) \
  EXPECT_EQ(::testsupport::MessageOf<exception>([&] { statement; }), std::string(expected))
