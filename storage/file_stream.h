#pragma once
// A file read as a stream. By default it is opened so that other programs (Claude above all) may
// go on reading, writing, renaming or deleting it meanwhile; a file that must not change while
// it is read (the open package) is locked against everything but reading.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/stream.h"

class TFileInputStream final : public TInputStream {
public:
  enum class TSharing { Everything, ReadOnly };
  // Throws "Datei %s kann nicht geöffnet werden: %s".
  explicit TFileInputStream(std::string_view path, TSharing sharing = TSharing::Everything);
  ~TFileInputStream() override;
  TFileInputStream(const TFileInputStream&) = delete;
  TFileInputStream& operator=(const TFileInputStream&) = delete;

  // Throws "Datei %s kann nicht gelesen werden: %s".
  std::size_t Read(void* buffer, std::size_t size) override;
  void Seek(std::uint64_t position) override;
  std::uint64_t Position() const override;
  // The file's length at this moment.
  std::uint64_t Size() const override;

private:
  struct TImpl;
  std::unique_ptr<TImpl> impl_;
};
