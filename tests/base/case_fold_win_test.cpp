// Our case folding against the system's own: for every unit of the Basic Multilingual Plane the
// small form that LCMapStringEx gives, and for a table of letters whether two of them are one
// letter as CompareStringOrdinal (ignoring case) and the linguistic comparison say.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "base/case_fold.h"
#include "base/text.h"

namespace {

std::wstring Wide(std::u16string_view text) { return {text.begin(), text.end()}; }

bool OrdinalEqual(const std::wstring& a, const std::wstring& b) {
  return ::CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}
bool LinguisticEqual(const std::wstring& a, const std::wstring& b) {
  return ::CompareStringEx(L"de-DE", NORM_IGNORECASE, a.c_str(), -1, b.c_str(), -1, nullptr,
                           nullptr, 0) == CSTR_EQUAL;
}

TEST(CaseFoldWin, SmallFormsAreTheSystems) {
  for (char32_t code = 1; code < 0x10000; ++code) {
    if (code >= 0xD800 && code < 0xE000) continue;
    const auto unit = static_cast<wchar_t>(code);
    wchar_t lower[4] = {};
    ASSERT_EQ(::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, &unit, 1, lower, 4, nullptr,
                              nullptr, 0),
              1);
    const char16_t ours = text::FoldCase(static_cast<char16_t>(code));
    if (ours == lower[0]) continue;
    // Where we go further than the case table, the system's linguistic comparison agrees.
    EXPECT_TRUE(LinguisticEqual(std::wstring(1, unit), std::wstring(1, static_cast<wchar_t>(ours))))
        << std::hex << static_cast<unsigned>(code);
  }
}

TEST(CaseFoldWin, LettersAreOneWhereTheSystemSaysSo) {
  const std::u16string letters =
      u"AaZzÄäÖöÜüßẞÉéÇçÅåØøŁłŸÿĞğİIıiΣσςΩωΆάΪϊЖжЁёЇїԱաＡａ\u212AKk\u212B";
  for (const char16_t a : letters) {
    for (const char16_t b : letters) {
      const std::wstring wa = Wide(std::u16string(1, a));
      const std::wstring wb = Wide(std::u16string(1, b));
      const bool ours = text::FoldCase(a) == text::FoldCase(b);
      // The ordinal comparison for every pair; ß with ẞ and ς with σ are one letter in the
      // linguistic comparison only, and so they are for the search.
      const bool further = (text::FoldCase(a) == u'ß' || text::FoldCase(a) == u'σ') && ours;
      const bool system = OrdinalEqual(wa, wb) || (further && LinguisticEqual(wa, wb));
      EXPECT_EQ(ours, system) << text::FromUtf16(std::u16string(1, a)) << " "
                              << text::FromUtf16(std::u16string(1, b));
    }
  }
}

}  // namespace
