// The Deflate64 decoder: against zlib on plain deflate data of every block kind, and on
// hand-made Deflate64 streams for what only Deflate64 has (long lengths, far distances).
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>

#include "base/error.h"
#include "base/zip_inflate64.h"
#include "tests/base/zip_test_support.h"
#include "tests/support/test_helpers.h"

namespace {

// Raw deflate is what ZIP entries hold, hence the window bits of -15: the minus sign leaves out
// zlib's header and trailer. Fifteen bits give plain deflate's 32 KiB window.
std::string ZlibDeflate(const std::string& data, int level, int strategy) {
  z_stream z{};
  EXPECT_EQ(deflateInit2(&z, level, Z_DEFLATED, -15, 8, strategy), Z_OK);
  // The buffer takes zlib's worst case for this size, so one deflate call with Z_FINISH must reach
  // Z_STREAM_END. The bound depends on the settings in z and is therefore asked for after
  // deflateInit2.
  std::string out(deflateBound(&z, static_cast<uLong>(data.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(out.size() - z.avail_out);
  deflateEnd(&z);
  return out;
}

// Inflates all of compressed, asking for chunk bytes at a time. The input is handed over in
// small pieces too, so that both sides stop and resume everywhere.
std::string Inflate(const std::string& compressed, bool deflate64, std::size_t chunk = 100000) {
  std::size_t pos = 0;
  zip::TInflater64 inflater(
      [&](unsigned char* buffer, std::size_t count) {
        // A compressed string of 2000 bytes goes out as 777, 777 and 446 bytes if the decoder asks
        // for more each time. After that the callback returns 0, its way of saying that the input
        // has ended.
        const std::size_t n = std::min({count, compressed.size() - pos, std::size_t{777}});
        std::copy_n(compressed.data() + pos, n, buffer);
        pos += n;
        return n;
      },
      deflate64);
  std::string out;
  std::string buffer(chunk, '\0');
  // A result of 0 ends the loop, so chunk must be at least 1. A short read is fine, since only the
  // first got bytes are appended.
  while (const std::size_t got =
             inflater.Read(reinterpret_cast<unsigned char*>(buffer.data()), chunk)) {
    out.append(buffer, 0, got);
  }
  return out;
}

std::string ErrorOf(const std::string& compressed, bool deflate64) {
  return testsupport::MessageOf([&] { Inflate(compressed, deflate64); }, "");
}

// Each input is packed with each setting and unpacked in plain deflate mode, once in large chunks
// and once 7 bytes at a time. With 7 bytes a single match of up to 258 bytes has to be suspended
// and resumed over many Read calls.
TEST(ZipInflate64, DecodesPlainDeflateLikeZlib) {
  struct Data {
    const char* name;
    std::string bytes;
  };
  // Several inputs are larger than the 32 KiB window, so it has to wrap. The random bytes also
  // exceed 65 535, the most one stored block can hold, so level 0 needs more than one block.
  const Data data[] = {
      {"empty", ""},
      {"one byte", "x"},
      {"text", ziptest::Compressible(256 * 1024)},
      {"random", ziptest::Incompressible(100 * 1000)},
      {"zeros", std::string(256 * 1024, '\0')},
      {"mixed", ziptest::Compressible(70000) + ziptest::Incompressible(70000) +
                    std::string(70000, 'a') + ziptest::Compressible(70000)},
  };
  struct Setting {
    const char* name;
    int level;
    int strategy;
  };
  const Setting settings[] = {
      {"stored blocks", 0, Z_DEFAULT_STRATEGY},
      {"fast", 1, Z_DEFAULT_STRATEGY},
      {"default", 6, Z_DEFAULT_STRATEGY},
      {"best", 9, Z_DEFAULT_STRATEGY},
      {"fixed codes", 6, Z_FIXED},
      {"Huffman only", 6, Z_HUFFMAN_ONLY},
      {"run lengths", 6, Z_RLE},
  };
  for (const Data& d : data) {
    for (const Setting& s : settings) {
      SCOPED_TRACE(std::string(d.name) + ", " + s.name);
      const std::string compressed = ZlibDeflate(d.bytes, s.level, s.strategy);
      // Comparing inside EXPECT_TRUE keeps a failure from printing hundreds of kilobytes.
      EXPECT_TRUE(Inflate(compressed, false) == d.bytes);
      EXPECT_TRUE(Inflate(compressed, false, 7) == d.bytes);
    }
  }
}

// Writes deflate bit streams by hand, with the fixed codes.
class TBitWriter {
public:
  // Header fields and extra bits go least significant bit first: Bits(2, 2) writes 0, then 1.
  void Bits(std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) Bit((value >> i) & 1);
  }
  // Huffman codes go most significant bit first.
  void Code(std::uint32_t code, int length) {
    for (int i = length - 1; i >= 0; --i) Bit((code >> i) & 1);
  }
  void FixedBlock(bool final) {
    Bits(final ? 1 : 0, 1);
    Bits(1, 2);
  }
  // Values up to 143 have 8-bit codes from 0x30, the rest 9-bit codes from 0x190. 'A' (65) becomes
  // 0x71 and 255 becomes 0x1FF.
  void Literal(int value) { value < 144 ? Code(0x30 + value, 8) : Code(0x190 + value - 144, 9); }
  void EndOfBlock() { Code(0, 7); }
  // Symbols 257 to 279 take 7 bits, those from 280 on take 8: 285 becomes 0xC5. Extra bits are
  // left to the caller, who must write length symbol, its extra bits, distance symbol and its
  // extra bits in this order.
  void LengthSymbol(int symbol) {
    symbol < 280 ? Code(symbol - 256, 7) : Code(0xC0 + symbol - 280, 8);
  }
  void DistanceSymbol(int symbol) { Code(symbol, 5); }
  std::string Finish() {
    while (FUsed != 0) Bit(0);
    return FBytes;
  }

private:
  // FUsed counts the bits taken in the last byte. It wraps to 0 after the eighth, which makes the
  // next call append a new byte; Finish relies on the same wrap to stop padding.
  void Bit(std::uint32_t bit) {
    if (FUsed == 0) FBytes += '\0';
    FBytes.back() = static_cast<char>(FBytes.back() | (bit << FUsed));
    FUsed = (FUsed + 1) % 8;
  }
  std::string FBytes;
  int FUsed = 0;
};

// Copying byte by byte lets a match overlap its own output: "AB" with distance 2 grows into
// "ABABAB" and so on. The distance must lie between 1 and the current size of out.
void CopyMatch(std::string& out, std::size_t length, std::size_t distance) {
  for (std::size_t i = 0; i < length; ++i) out += out[out.size() - distance];
}

TEST(ZipInflate64, LengthCode285CarriesSixteenExtraBits) {
  TBitWriter w;
  w.FixedBlock(true);
  w.Literal('A');
  w.Literal('B');
  w.LengthSymbol(285);
  // All sixteen bits are ones, so a plain deflate decoder, which expects the distance right here,
  // takes five of them as code 31.
  w.Bits(65535, 16);    // 3 + 65535 = 65538 bytes
  w.DistanceSymbol(1);  // distance 2
  w.EndOfBlock();
  const std::string stream = w.Finish();
  std::string expected = "AB";
  CopyMatch(expected, 65538, 2);
  EXPECT_TRUE(Inflate(stream, true) == expected);
  EXPECT_TRUE(Inflate(stream, true, 13) == expected);
  // Plain deflate reads the code as 258 without extra bits and then meets distance code 31.
  EXPECT_EQ(ErrorOf(stream, false), "Fehler beim Lesen der ZIP-Datei");
}

TEST(ZipInflate64, DistanceCodes30And31ReachIntoTheLargeWindow) {
  TBitWriter w;
  // More than 65 536 bytes must come first, or the farthest distance below would reach before the
  // start of the output.
  std::string expected = ziptest::Incompressible(70000, 4);
  w.FixedBlock(false);
  // Without the cast, bytes from 128 on could turn negative and get a wrong code.
  for (const char c : expected) w.Literal(static_cast<unsigned char>(c));
  w.EndOfBlock();
  w.FixedBlock(true);
  w.LengthSymbol(270);  // 23 + 2 extra bits
  w.Bits(1, 2);
  w.DistanceSymbol(30);  // 32769 + 14 extra bits
  w.Bits(1000, 14);
  CopyMatch(expected, 24, 33769);
  w.LengthSymbol(257);   // 3
  w.DistanceSymbol(31);  // 49153 + 14 extra bits
  w.Bits(16383, 14);
  CopyMatch(expected, 3, 65536);
  w.EndOfBlock();
  const std::string stream = w.Finish();
  EXPECT_TRUE(Inflate(stream, true) == expected);
  EXPECT_EQ(ErrorOf(stream, false), "Fehler beim Lesen der ZIP-Datei");
}

TEST(ZipInflate64, InvalidAndTruncatedStreams) {
  const std::string valid = ZlibDeflate(ziptest::Compressible(50000), 6, Z_DEFAULT_STRATEGY);
  // The body has to write its own end-of-block code. Without one, a single 8-bit literal makes 11
  // bits with the header, and the five padding zeros are too few to pass for the 7-bit end code.
  const auto fixed = [](auto body) {
    TBitWriter w;
    w.FixedBlock(true);
    body(w);
    return w.Finish();
  };
  struct Row {
    const char* name;
    std::string stream;
    const char* expected;
  };
  // The byte 0x07 is the final bit plus type 3. The stored block gives length 5 with complement 0
  // instead of 0xFFFA. Strings with zero bytes need their explicit length, or they would end at
  // the first zero.
  const Row rows[] = {
      {"no input at all", "", "Stream-Lesefehler"},
      {"cut short", valid.substr(0, valid.size() / 2), "Stream-Lesefehler"},
      {"final block never ends", fixed([](TBitWriter& w) { w.Literal('a'); }), "Stream-Lesefehler"},
      {"block type 3", std::string("\x07", 1), "Fehler beim Lesen der ZIP-Datei"},
      {"stored length not matched by its complement", std::string("\x01\x05\x00\x00\x00", 5),
       "Fehler beim Lesen der ZIP-Datei"},
      {"distance before the first byte", fixed([](TBitWriter& w) {
         w.Literal('a');
         w.LengthSymbol(257);
         w.DistanceSymbol(1);
         w.EndOfBlock();
       }),
       "Fehler beim Lesen der ZIP-Datei"},
      {"length symbol 286", fixed([](TBitWriter& w) {
         w.Literal('a');
         w.LengthSymbol(286);
       }),
       "Fehler beim Lesen der ZIP-Datei"},
      {"dynamic block with an over-subscribed code",
       [] {
         TBitWriter w;
         w.Bits(1, 1);  // final
         w.Bits(2, 2);  // dynamic codes
         w.Bits(0, 5);
         w.Bits(0, 5);
         w.Bits(0, 4);  // four code-length codes: three of them one bit long
         // Only two codes of one bit exist, so a third one cannot be assigned.
         for (const int length : {1, 1, 1, 0}) w.Bits(length, 3);
         return w.Finish();
       }(),
       "Fehler beim Lesen der ZIP-Datei"},
  };
  for (const Row& row : rows) EXPECT_EQ(ErrorOf(row.stream, true), row.expected) << row.name;
}

}  // namespace
