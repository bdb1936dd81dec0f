#pragma once
// Decompresses Deflate64 (ZIP method 9), which zlib does not implement. Deflate64 is deflate
// with a 64 KiB window, length code 285 meaning 3 plus 16 extra bits, and distance codes 30
// and 31 (with 14 extra bits) reaching back into that window. Windows' own ZIP folders write
// it for large files. With deflate64 off the same decoder reads plain deflate, which lets it
// be checked against zlib.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace zip {

class TInflater64 {
public:
  // Supplies compressed bytes: fills up to count bytes and returns how many, 0 at the end.
  using TInput = std::function<std::size_t(unsigned char* buffer, std::size_t count)>;

  explicit TInflater64(TInput input, bool deflate64 = true);

  // Produces up to count bytes; returns fewer only when the final block has ended (0 once
  // it has). Raises "Stream-Lesefehler" when the input ends before the final block does and
  // "Fehler beim Lesen der ZIP-Datei" on invalid data.
  std::size_t Read(unsigned char* out, std::size_t count);

  // Starts again from the beginning of a fresh input.
  void Reset();

private:
  static constexpr int kMaxBits = 15;
  static constexpr int kRootBits = 9;

  // A canonical Huffman code: a table for codes of up to kRootBits bits, and the counts and
  // sorted symbols from which longer codes are decoded bit by bit.
  struct TCode {
    std::array<std::uint16_t, 1 << kRootBits> Root{};
    std::array<std::uint16_t, kMaxBits + 1> Count{};
    std::array<std::uint16_t, 288> Symbols{};
  };

  enum class TState { BlockHeader, Stored, Huffman, Done };

  bool Fill();
  void NeedBits(int count);
  std::uint32_t Bits(int count);
  void Build(TCode& code, const std::uint8_t* lengths, int count);
  int Decode(const TCode& code);
  int DecodeSlow(const TCode& code);
  void ReadBlockHeader();
  void ReadDynamicCodes();
  void BuildFixedCodes();
  void StartMatch(int symbol);
  void Emit(unsigned char byte);

  TInput input_;
  bool deflate64_;
  std::vector<unsigned char> in_;
  std::size_t inPos_ = 0;
  std::size_t inEnd_ = 0;
  bool inputEnded_ = false;
  std::uint64_t bits_ = 0;
  int bitCount_ = 0;

  TState state_ = TState::BlockHeader;
  bool finalBlock_ = false;
  std::uint32_t storedLeft_ = 0;
  std::uint32_t matchLeft_ = 0;
  std::uint32_t matchDistance_ = 0;

  std::vector<unsigned char> window_;
  std::uint32_t windowPos_ = 0;
  std::uint32_t windowFill_ = 0;

  TCode literals_;
  TCode distances_;
  TCode fixedLiterals_;
  TCode fixedDistances_;
  bool fixedBuilt_ = false;
  bool useFixed_ = false;
};

}  // namespace zip
