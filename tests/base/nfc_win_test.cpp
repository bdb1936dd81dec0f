// Our composition against the system's own: NormalizeString(NormalizationC) for a table of
// texts, decomposed and composed, and for every letter of the Latin blocks decomposed by
// NormalizeString(NormalizationD).
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "base/nfc.h"
#include "base/text.h"

namespace {

// Copies unit by unit, which works because wchar_t has 16 bits on Windows; surrogate pairs stay
// pairs.
std::wstring Wide(std::string_view utf8) {
  const std::u16string units = text::ToUtf16(utf8);
  return {units.begin(), units.end()};
}

std::string Narrow(const std::wstring& wide) {
  return text::FromUtf16(std::u16string(wide.begin(), wide.end()));
}

// Calls the system twice: with no buffer for an estimated size, then to fill the buffer. Empty
// text returns early, because a result of 0 counts as a failure here.
std::wstring SystemNormalized(NORM_FORM form, const std::wstring& given) {
  if (given.empty()) return given;
  const int size =
      ::NormalizeString(form, given.c_str(), static_cast<int>(given.size()), nullptr, 0);
  EXPECT_GT(size, 0);
  std::wstring out(static_cast<std::size_t>(size), L'\0');
  const int written =
      ::NormalizeString(form, given.c_str(), static_cast<int>(given.size()), out.data(), size);
  EXPECT_GT(written, 0);
  // The first size is only an estimate, so the unused tail has to go before texts are compared.
  out.resize(static_cast<std::size_t>(written));
  return out;
}

TEST(NfcWin, TheSystemComposesTheSame) {
  const char* const texts[] = {
      "/Users/demo/Bu\xCC\x88ro",
      "/Users/demo/Büro",
      "A\xCC\x88O\xCC\x88U\xCC\x88 a\xCC\x88o\xCC\x88u\xCC\x88",
      "Cafe\xCC\x81 Franc\xCC\xA7ois",
      "U\xCC\x88\xCC\x84",
      "e\xCC\x82\xCC\xA3",
      "e\xCC\xA3\xCC\x82",
      "\xC3\xAA\xCC\xA3",
      "q\xCC\x88",
      "\xCC\x88"
      "a",
      "a\xCC\x88\xCC\x88",
      "C:\\Users\\J\xC3\xBCrgen\\Dokumente",
      "A\xCC\x8A"
      "ngstro\xCC\x88m",
      "S\xCC\x8C"
      "koda Z\xCC\x87o\xCC\x81\xC5\x82w",
  };
  for (const char* given : texts) {
    EXPECT_EQ(text::ToNfc(given), Narrow(SystemNormalized(NormalizationC, Wide(given)))) << given;
  }
}

// For example, U+00FC is decomposed to u and U+0308, and both sides must compose that again. A
// letter without a decomposition, such as U+00D8, goes through unchanged.
TEST(NfcWin, EveryLatinLetterComposesBackAsTheSystemDoes) {
  for (char32_t code = 0x00C0; code < 0x1F00; ++code) {
    // Leaves U+00C0 to U+024F and U+1E00 to U+1EFF, all single UTF-16 units, so one wchar_t holds
    // each letter.
    if (code >= 0x0250 && code < 0x1E00) continue;
    const std::wstring letter(1, static_cast<wchar_t>(code));
    const std::wstring decomposed = SystemNormalized(NormalizationD, letter);
    const std::string given = Narrow(decomposed);
    EXPECT_EQ(text::ToNfc(given), Narrow(SystemNormalized(NormalizationC, decomposed)))
        << std::hex << static_cast<unsigned>(code);
  }
}

}  // namespace
