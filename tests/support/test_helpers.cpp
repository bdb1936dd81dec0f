/*
 * Reads and writes whole test files as bytes and ties a temporary folder to the lifetime of a
 * TempDir object. A file that cannot be opened or written raises std::runtime_error, which ends
 * the test at its fixture.
 */
#include "tests/support/test_helpers.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

#include "base/error.h"

namespace testsupport {

std::filesystem::path SharedDir() { return std::filesystem::path(MZ_SHARED_DIR); }

std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + file.string());
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const std::filesystem::path& file, std::string_view bytes) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A failed open leaves the stream in a failed state too, so this one check covers both steps.
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

TempDir::TempDir() {
  // create_directories accepts a folder that already exists, so freshness rests on the name: clock
  // reading plus random number.
  std::random_device device;
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  FPath = std::filesystem::temp_directory_path() /
          ("mz-test-" + std::to_string(stamp) + "-" + std::to_string(device()));
  std::filesystem::create_directories(FPath);
}

TempDir::~TempDir() {
  // The error_code overload reports failure without throwing, which a destructor must not do.
  std::error_code ignored;
  std::filesystem::remove_all(FPath, ignored);
}

std::string TempDir::Str() const {
  const auto u8 = FPath.u8string();
  return std::string(u8.begin(), u8.end());
}

}  // namespace testsupport
