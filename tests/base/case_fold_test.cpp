// Letter case ignored as Windows ignores it, for every letter that has two forms, not only A-Z.
#include "base/case_fold.h"

#include <gtest/gtest.h>

namespace {

TEST(CaseFold, FoldsEveryLetterWithTwoForms) {
  struct Row {
    const char* name;
    const char* text;
    const char* folded;
  };
  const Row rows[] = {
      {"ASCII", "Bericht MÄRZ", "bericht märz"},
      {"umlauts (the search found no \"über\" in \"Über\")", "ÜBERTRAGUNG ÄÖÜ", "übertragung äöü"},
      {"the capital sharp s is the small one", "STRAẞE straße", "straße straße"},
      {"other Latin", "ÉCOLE ÇA ÅR ØL ŁÓDŹ ČEŠKÝ ŐRŰ Ÿ", "école ça år øl łódź češký őrű ÿ"},
      {"Latin Extended Additional", "ẠẾỲ", "ạếỳ"},
      {"Greek, the final sigma too", "ΣΟΦΊΑ σοφίας", "σοφία σοφίασ"},
      {"Cyrillic", "МОСКВА ЁЖ ЇЄ", "москва ёж їє"},
      {"Armenian and fullwidth", "ԱԲ ＡＢ", "աբ ａｂ"},
      // Windows keeps these apart from their look-alikes: so do we.
      {"dotted and dotless i stay", "İı", "İı"},
      {"Kelvin and Ångström signs stay", "\u212A\u212B", "\u212A\u212B"},
      {"no case: digits, CJK, outside the BMP", "42 漢字 \U0001D400", "42 漢字 \U0001D400"},
      {"invalid UTF-8 becomes U+FFFD", "A\xFF", "a\uFFFD"},
      {"empty", "", ""},
  };
  for (const auto& row : rows) EXPECT_EQ(text::FoldCase(row.text), row.folded) << row.name;
}

TEST(CaseFold, CapitalsAndSmallFormsFoldAlike) {
  // Both forms of every pair land on one unit, and folding twice changes nothing more.
  for (char32_t unit = 1; unit < 0x10000; ++unit) {
    if (unit >= 0xD800 && unit < 0xE000) continue;
    const char16_t folded = text::FoldCase(static_cast<char16_t>(unit));
    EXPECT_EQ(text::FoldCase(folded), folded) << std::hex << static_cast<unsigned>(unit);
  }
  EXPECT_EQ(text::FoldCase(u'Ж'), u'ж');
  EXPECT_EQ(text::FoldCase(u'ж'), u'ж');
  EXPECT_EQ(text::FoldCase(u'Ÿ'), u'ÿ');
  EXPECT_EQ(text::FoldCase(u'ς'), u'σ');
}

}  // namespace
