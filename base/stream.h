#pragma once
// Byte streams: what the ZIP container reads from and writes to. File-backed streams live
// with the file-system layer; here are the interfaces and the in-memory implementations.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

// A readable byte source. Read may return fewer bytes than asked for only at the end of the
// data (0 means the end); failures are raised as TError.
class TReadStream {
public:
  virtual ~TReadStream() = default;
  virtual std::size_t Read(void* buffer, std::size_t count) = 0;
};

// A readable stream with random access.
class TInputStream : public TReadStream {
public:
  // Moves the read position; a position beyond the end makes the next Read return 0.
  virtual void Seek(std::uint64_t position) = 0;
  virtual std::uint64_t Position() const = 0;
  // The current length of the data. A file that another program extends may grow after
  // this was asked, so readers that copy a whole stream read until Read returns 0.
  virtual std::uint64_t Size() const = 0;
};

// A writable stream that can go back to complete data written earlier. Write writes all
// bytes or raises TError.
class TOutputStream {
public:
  virtual ~TOutputStream() = default;
  virtual void Write(const void* buffer, std::size_t count) = 0;
  // Moves the write position, at most to the current end; later writes overwrite.
  virtual void Seek(std::uint64_t position) = 0;
  virtual std::uint64_t Position() const = 0;
  // Drops everything after the current position.
  virtual void Truncate() = 0;
};

// Reads exactly count bytes; a stream that runs dry first raises "Stream-Lesefehler".
void ReadExact(TReadStream& stream, void* buffer, std::size_t count);
// The message of a stream that ran dry before the bytes a reader needed.
inline constexpr const char* kStreamReadError = "Stream-Lesefehler";

// Reads bytes that the caller keeps alive and unchanged for the stream's lifetime.
class TViewInputStream : public TInputStream {
public:
  explicit TViewInputStream(std::string_view ABytes) : FBytes(ABytes) {}
  std::size_t Read(void* buffer, std::size_t count) override;
  void Seek(std::uint64_t position) override { FPosition = position; }
  std::uint64_t Position() const override { return FPosition; }
  std::uint64_t Size() const override { return FBytes.size(); }

private:
  std::string_view FBytes;
  std::uint64_t FPosition = 0;
};

// Reads bytes that the stream owns.
class TBufferInputStream : public TInputStream {
public:
  explicit TBufferInputStream(std::string ABytes) : FBytes(std::move(ABytes)), FView(FBytes) {}
  TBufferInputStream(const TBufferInputStream&) = delete;
  TBufferInputStream& operator=(const TBufferInputStream&) = delete;
  std::size_t Read(void* buffer, std::size_t count) override { return FView.Read(buffer, count); }
  void Seek(std::uint64_t position) override { FView.Seek(position); }
  std::uint64_t Position() const override { return FView.Position(); }
  std::uint64_t Size() const override { return FView.Size(); }

private:
  std::string FBytes;
  TViewInputStream FView;
};

// Writes into a byte string that the stream owns; Bytes() gives the result.
class TBufferOutputStream : public TOutputStream {
public:
  void Write(const void* buffer, std::size_t count) override;
  void Seek(std::uint64_t position) override;
  std::uint64_t Position() const override { return FPosition; }
  void Truncate() override { FBytes.resize(FPosition); }
  const std::string& Bytes() const { return FBytes; }
  // Hands the bytes over and leaves the stream empty.
  std::string TakeBytes();

private:
  std::string FBytes;
  std::size_t FPosition = 0;
};
