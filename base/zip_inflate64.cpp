#include "base/zip_inflate64.h"

#include "base/error.h"
#include "base/stream.h"
#include "base/zip_read.h"

namespace zip {
namespace {

constexpr std::size_t kInputChunk = 64 * 1024;
constexpr std::uint32_t kWindowSize = 64 * 1024;
// Works as a mask because the window size is a power of two. windowPos_ can therefore count on
// freely, and even its wrap at 2^32 keeps the masked index right.
constexpr std::uint32_t kWindowMask = kWindowSize - 1;

constexpr std::uint16_t kLengthBase[29] = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                           15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                           67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                           2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::uint32_t kDistanceBase[32] = {1,    2,    3,    4,     5,     7,     9,     13,
                                             17,   25,   33,   49,    65,    97,    129,   193,
                                             257,  385,  513,  769,   1025,  1537,  2049,  3073,
                                             4097, 6145, 8193, 12289, 16385, 24577, 32769, 49153};
constexpr std::uint8_t kDistanceExtra[32] = {0,  0,  0,  0,  1,  1,  2,  2,  3,  3, 4,
                                             4,  5,  5,  6,  6,  7,  7,  8,  8,  9, 9,
                                             10, 10, 11, 11, 12, 12, 13, 13, 14, 14};
// Order in which a dynamic block lists the lengths of the code-length code.
constexpr std::uint8_t kCodeLengthOrder[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                               11, 4,  12, 3, 13, 2, 14, 1, 15};

[[noreturn]] void DataError() { throw TError(kReadError); }
[[noreturn]] void InputEnded() { throw TError(kStreamReadError); }

// Huffman codes arrive with their highest bit first, while bits_ holds the first bit read lowest,
// so table indices need the code mirrored: 011 of length 3 becomes 110.
std::uint32_t Reverse(std::uint32_t code, int length) {
  std::uint32_t result = 0;
  for (int i = 0; i < length; ++i) {
    result = (result << 1) | (code & 1);
    code >>= 1;
  }
  return result;
}

}  // namespace

TInflater64::TInflater64(TInput AInput, bool ADeflate64)
    : FInput(std::move(AInput)), FDeflate64(ADeflate64), FIn(kInputChunk), FWindow(kWindowSize) {}

void TInflater64::Reset() {
  FInPos = FInEnd = 0;
  FInputEnded = false;
  FBits = 0;
  FBitCount = 0;
  FState = TState::BlockHeader;
  FFinalBlock = false;
  FStoredLeft = FMatchLeft = FMatchDistance = 0;
  FWindowPos = FWindowFill = 0;
}

std::size_t TInflater64::Read(unsigned char* out, std::size_t count) {
  std::size_t n = 0;
  while (n < count) {
    if (FMatchLeft > 0) {
      for (; FMatchLeft > 0 && n < count; --FMatchLeft) {
        const unsigned char byte = FWindow[(FWindowPos - FMatchDistance) & kWindowMask];
        out[n++] = byte;
        Emit(byte);
      }
      continue;
    }
    switch (FState) {
      case TState::BlockHeader:
        ReadBlockHeader();
        break;
      case TState::Stored:
        if (FStoredLeft == 0) {
          FState = FFinalBlock ? TState::Done : TState::BlockHeader;
        } else {
          const auto byte = static_cast<unsigned char>(Bits(8));
          out[n++] = byte;
          Emit(byte);
          --FStoredLeft;
        }
        break;
      case TState::Huffman: {
        const int symbol = Decode(FUseFixed ? FFixedLiterals : FLiterals);
        if (symbol < 256) {
          out[n++] = static_cast<unsigned char>(symbol);
          Emit(static_cast<unsigned char>(symbol));
        } else if (symbol == 256) {
          FState = FFinalBlock ? TState::Done : TState::BlockHeader;
        } else {
          StartMatch(symbol);
        }
        break;
      }
      case TState::Done:
        return n;
    }
  }
  return n;
}

void TInflater64::Emit(unsigned char byte) {
  FWindow[FWindowPos & kWindowMask] = byte;
  ++FWindowPos;
  if (FWindowFill < kWindowSize) ++FWindowFill;
}

bool TInflater64::Fill() {
  if (FInputEnded) return false;
  FInPos = 0;
  FInEnd = FInput(FIn.data(), FIn.size());
  if (FInEnd == 0) FInputEnded = true;
  return FInEnd > 0;
}

// Loads bytes until count bits are buffered or the input has ended.
void TInflater64::NeedBits(int count) {
  while (FBitCount < count) {
    if (FInPos == FInEnd && !Fill()) return;
    FBits |= static_cast<std::uint64_t>(FIn[FInPos++]) << FBitCount;
    FBitCount += 8;
  }
}

std::uint32_t TInflater64::Bits(int count) {
  NeedBits(count);
  if (FBitCount < count) InputEnded();
  const auto value = static_cast<std::uint32_t>(FBits & ((std::uint64_t{1} << count) - 1));
  FBits >>= count;
  FBitCount -= count;
  return value;
}

// Canonical Huffman code from code lengths. Over-subscribed sets are invalid; incomplete ones
// are accepted (a single distance code is legal), and their unused codes fail when met.
void TInflater64::Build(TCode& code, const std::uint8_t* lengths, int count) {
  code.Count.fill(0);
  for (int i = 0; i < count; ++i) ++code.Count[lengths[i]];
  code.Count[0] = 0;
  // left is the number of codes still free at each length. Lengths 1, 2, 2 give 1 and then 0, a
  // complete code; three codes of length 1 give -1 and are refused.
  int left = 1;
  for (int length = 1; length <= kMaxBits; ++length) {
    left = (left << 1) - code.Count[length];
    if (left < 0) DataError();
  }
  // offset is where the symbols of a length start in Symbols, next the next code of that length.
  // Lengths 2, 1, 2 for symbols 0 to 2 give the codes 10, 0, 11 and the symbol order 1, 0, 2.
  std::array<std::uint16_t, kMaxBits + 2> offset{};
  std::array<std::uint32_t, kMaxBits + 1> next{};
  for (int length = 1; length <= kMaxBits; ++length) {
    offset[length + 1] = static_cast<std::uint16_t>(offset[length] + code.Count[length]);
    if (length > 1) next[length] = (next[length - 1] + code.Count[length - 1]) << 1;
  }
  code.Root.fill(0);
  for (int symbol = 0; symbol < count; ++symbol) {
    const int length = lengths[symbol];
    if (length == 0) continue;
    code.Symbols[offset[length]++] = static_cast<std::uint16_t>(symbol);
    const std::uint32_t bits = next[length]++;
    if (length > kRootBits) continue;
    // Fills each slot whose low bits are the mirrored code, whatever follows it: a 7-bit code
    // takes 4 of the 512 slots. The length sits above the 9 symbol bits, so an entry of 0 means no
    // short code.
    for (std::uint32_t i = Reverse(bits, length); i < code.Root.size(); i += 1u << length) {
      code.Root[i] = static_cast<std::uint16_t>((length << 9) | symbol);
    }
  }
}

int TInflater64::Decode(const TCode& code) {
  NeedBits(kMaxBits);
  const std::uint16_t entry = code.Root[FBits & ((1u << kRootBits) - 1)];
  const int length = entry >> 9;
  if (length == 0) return DecodeSlow(code);
  if (length > FBitCount) InputEnded();
  FBits >>= length;
  FBitCount -= length;
  return entry & 0x1FF;
}

// Codes longer than the root table, and invalid ones, are walked bit by bit.
int TInflater64::DecodeSlow(const TCode& code) {
  std::uint64_t bits = FBits;
  int value = 0;
  int first = 0;
  int index = 0;
  for (int length = 1; length <= kMaxBits; ++length) {
    if (length > FBitCount) InputEnded();
    value |= static_cast<int>(bits & 1);
    bits >>= 1;
    const int count = code.Count[length];
    if (value - count < first) {
      FBits >>= length;
      FBitCount -= length;
      return code.Symbols[index + (value - first)];
    }
    index += count;
    first = (first + count) << 1;
    value <<= 1;
  }
  DataError();
}

void TInflater64::ReadBlockHeader() {
  FFinalBlock = Bits(1) != 0;
  switch (Bits(2)) {
    case 0: {
      Bits(FBitCount % 8);
      const std::uint32_t length = Bits(16);
      if ((length ^ Bits(16)) != 0xFFFF) DataError();
      FStoredLeft = length;
      FState = TState::Stored;
      break;
    }
    case 1:
      BuildFixedCodes();
      FUseFixed = true;
      FState = TState::Huffman;
      break;
    case 2:
      ReadDynamicCodes();
      FUseFixed = false;
      FState = TState::Huffman;
      break;
    default:
      DataError();
  }
}

void TInflater64::BuildFixedCodes() {
  if (FFixedBuilt) return;
  std::uint8_t lengths[288];
  for (int i = 0; i < 288; ++i) lengths[i] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
  Build(FFixedLiterals, lengths, 288);
  for (int i = 0; i < 32; ++i) lengths[i] = 5;
  Build(FFixedDistances, lengths, 32);
  FFixedBuilt = true;
}

void TInflater64::ReadDynamicCodes() {
  const int literalCount = static_cast<int>(Bits(5)) + 257;
  const int distanceCount = static_cast<int>(Bits(5)) + 1;
  const int codeLengthCount = static_cast<int>(Bits(4)) + 4;
  if (literalCount > 286 || (!FDeflate64 && distanceCount > 30)) DataError();
  std::uint8_t lengths[286 + 32] = {};
  for (int i = 0; i < codeLengthCount; ++i)
    lengths[kCodeLengthOrder[i]] = static_cast<std::uint8_t>(Bits(3));
  // The distance code is built last, so its storage can hold the code-length code meanwhile.
  Build(FDistances, lengths, 19);
  const int total = literalCount + distanceCount;
  std::uint8_t all[286 + 32] = {};
  for (int index = 0; index < total;) {
    const int symbol = Decode(FDistances);
    if (symbol < 16) {
      all[index++] = static_cast<std::uint8_t>(symbol);
      continue;
    }
    std::uint8_t value = 0;
    int repeat = 0;
    if (symbol == 16) {
      if (index == 0) DataError();
      value = all[index - 1];
      repeat = 3 + static_cast<int>(Bits(2));
    } else if (symbol == 17) {
      repeat = 3 + static_cast<int>(Bits(3));
    } else {
      repeat = 11 + static_cast<int>(Bits(7));
    }
    if (index + repeat > total) DataError();
    while (repeat-- > 0) all[index++] = value;
  }
  if (all[256] == 0) DataError();  // a block must be able to end
  Build(FLiterals, all, literalCount);
  Build(FDistances, all + literalCount, distanceCount);
}

void TInflater64::StartMatch(int symbol) {
  const int index = symbol - 257;
  if (index >= 29) DataError();
  std::uint32_t length = 0;
  if (FDeflate64 && index == 28) {
    length = 3 + Bits(16);
  } else {
    length = kLengthBase[index] + Bits(kLengthExtra[index]);
  }
  const int distanceSymbol = Decode(FUseFixed ? FFixedDistances : FDistances);
  if (distanceSymbol >= (FDeflate64 ? 32 : 30)) DataError();
  const std::uint32_t distance =
      kDistanceBase[distanceSymbol] + Bits(kDistanceExtra[distanceSymbol]);
  if (distance > FWindowFill) DataError();
  FMatchLeft = length;
  FMatchDistance = distance;
}

}  // namespace zip
