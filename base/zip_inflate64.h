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

  explicit TInflater64(TInput AInput, bool ADeflate64 = true);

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

  TInput FInput;
  bool FDeflate64;
  std::vector<unsigned char> FIn;
  std::size_t FInPos = 0;
  std::size_t FInEnd = 0;
  bool FInputEnded = false;
  std::uint64_t FBits = 0;
  int FBitCount = 0;

  TState FState = TState::BlockHeader;
  bool FFinalBlock = false;
  std::uint32_t FStoredLeft = 0;
  std::uint32_t FMatchLeft = 0;
  std::uint32_t FMatchDistance = 0;

  std::vector<unsigned char> FWindow;
  std::uint32_t FWindowPos = 0;
  std::uint32_t FWindowFill = 0;

  TCode FLiterals;
  TCode FDistances;
  TCode FFixedLiterals;
  TCode FFixedDistances;
  bool FFixedBuilt = false;
  bool FUseFixed = false;
};

}  // namespace zip
