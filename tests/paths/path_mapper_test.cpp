/*
 * Runs TPathMapper over tables of rules and paths and checks what it maps, what it leaves alone
 * and how it compiles its rules. A mapper is built from TPathRule values plus the style of its two
 * sides; compilation trims, normalises, drops and sorts the rules, and a lookup takes the first
 * rule whose source matches up to a boundary in the path. TryMap reports whether a rule matched,
 * while Map hands back its input when none did. ExpectMappings holds both against the same row;
 * other tests read the compiled rules directly or extend a mapper through WithRules.
 */
#include "paths/uPfade.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// One path and its outcome. A row without an expected value asserts three things at once: TryMap
// returns false, its output ends up empty, and Map returns the path as given.
struct MapRow {
  const char* name;
  std::string path;
  std::optional<std::string> expected;  // nullopt: not mapped
};

void ExpectMappings(const TPathMapper& mapper, const std::vector<MapRow>& rows) {
  for (const auto& row : rows) {
    // Starts with leftover text, so a TryMap that returned false without clearing its output would
    // fail the row.
    std::string mapped = "stale";
    const bool ok = mapper.TryMap(row.path, mapped);
    EXPECT_EQ(ok, row.expected.has_value()) << row.name;
    EXPECT_EQ(mapped, row.expected.value_or("")) << row.name;
    EXPECT_EQ(mapper.Map(row.path), row.expected.value_or(row.path)) << row.name;
  }
}

// Trailing backslashes of the rule go on both sides, which is why the folder itself maps to
// "D:\Daten\Demo" with no separator at the end. TargetWindows is not set, and its default writes
// backslashes. The prefix is known in two spellings, all backslashes or all slashes, so
// "C:\Users/Demo" fits neither; the rest after the prefix may mix them.
TEST(PathMapper, WindowsToWindowsIgnoresCaseAndTakesBothSeparators) {
  const TPathMapper mapper({TPathRule::Create("C:\\Users\\Demo\\", "D:\\Daten\\Demo\\")},
                           {.SourceWindows = true});
  // "C:\Users\Demobox\x" begins with the source text, but the next character is "b" and not a
  // separator, so the prefix alone is not enough for a match.
  ExpectMappings(
      mapper,
      {
          {"other case and slashes", "c:/users/demo/Projekt", "D:\\Daten\\Demo\\Projekt"},
          {"the folder itself", "C:\\Users\\Demo", "D:\\Daten\\Demo"},
          {"no separator after the prefix", "C:\\Users\\Demobox\\x", std::nullopt},
          {"prefix mixes separators", "C:\\Users/Demo\\x", std::nullopt},
          {"rest keeps its own case", "C:\\USERS\\DEMO\\A/B\\C", "D:\\Daten\\Demo\\A\\B\\C"},
          {"empty path", "", std::nullopt},
          {"non-ASCII letters compare exactly", "C:\\Users\\Demo\\Ä", "D:\\Daten\\Demo\\Ä"},
      });
}

TEST(PathMapper, MacToWindowsLongestRuleWinsInEitherOrder) {
  // "/Users/demo/workshop" starts with all 16 characters of the longer source, yet "s" follows, so
  // the lookup goes on to the shorter rule and keeps "/workshop" as the rest. The strings holding
  // U+0000 need their explicit lengths (11 + 1 + 2 = 14 and 13 + 1 + 2 = 16), because construction
  // from a plain literal stops at the first zero byte.
  const std::vector<MapRow> rows = {
      {"shorter rule", "/Users/demo/dev/app", "C:\\Users\\demo\\dev\\app"},
      {"longer rule", "/Users/demo/work/x", "D:\\work\\x"},
      {"longer rule only at a separator", "/Users/demo/workshop", "C:\\Users\\demo\\workshop"},
      {"case differs", "/users/demo/dev", std::nullopt},
      {"backslash is no separator there", "/Users/demo\\dev", std::nullopt},
      {"backslash in the rest stays", "/Users/demo/a\\b", "C:\\Users\\demo\\a\\b"},
      {"U+0000 counts as a boundary", std::string("/Users/demo\0/x", 14),
       std::string("C:\\Users\\demo\0/x", 16)},
  };
  const auto a = TPathRule::Create("/Users/demo", "C:\\Users\\demo");
  const auto b = TPathRule::Create("/Users/demo/work", "D:\\work");
  // The same table must hold for both orders: the source of 16 characters is tried before the one
  // of 11, wherever it was given.
  ExpectMappings(TPathMapper({a, b}, {.SourceWindows = false}), rows);
  ExpectMappings(TPathMapper({b, a}, {.SourceWindows = false}), rows);
}

TEST(PathMapper, CompilationNormalisesAndDropsRules) {
  struct Row {
    const char* name;
    std::vector<TPathRule> rules;
    bool sourceWindows;
    bool targetWindows;
    std::vector<std::vector<std::string>> variants;  // per surviving rule, in trial order
    // Runs parallel to variants: targets[i] is the target of the rule whose spellings are
    // variants[i].
    std::vector<std::string> targets;
  };
  // The last row tells UTF-16 length from byte length. "/😀" is 3 code units but 5 bytes in UTF-8,
  // so sorting by bytes would put it first. By code units "/abc" (4) leads, and "/ab" and "/😀" tie
  // at 3, where the rule given later comes first.
  const std::vector<Row> rows = {
      {"trimmed, trailing separators stripped",
       {TPathRule::Create(" \t/Users/demo// ", "\tC:\\x\\\\ ")},
       false,
       true,
       {{"/Users/demo"}},
       {"C:\\x"}},
      {"drive root keeps its separator",
       {TPathRule::Create("C:\\\\", "D:/")},
       true,
       true,
       {{"c:\\", "c:/"}},
       {"D:/"}},
      {"lone slash stays", {TPathRule::Create("/", "D:\\")}, false, true, {{"/"}}, {"D:\\"}},
      {"backslash is no separator on a mac side",
       {TPathRule::Create("/a\\", "/b\\")},
       false,
       false,
       {{"/a\\"}},
       {"/b\\"}},
      {"Windows variants: both separators, lowercased",
       {TPathRule::Create("C:/Users\\Ä", "x")},
       true,
       true,
       {{"c:\\users\\Ä", "c:/users/Ä"}},
       {"x"}},
      {"blank source dropped", {TPathRule::Create(" ", "C:\\x")}, false, true, {}, {}},
      {"empty target dropped", {TPathRule::Create("/a", "")}, false, true, {}, {}},
      {"same folder on the same style dropped",
       {TPathRule::Create("C:\\x", "C:\\x\\")},
       true,
       true,
       {},
       {}},
      {"same text between styles survives",
       {TPathRule::Create("/a", "/a")},
       false,
       true,
       {{"/a"}},
       {"/a"}},
      {"sorted longest first by UTF-16 length, the later of equals first",
       {TPathRule::Create("/😀", "1"), TPathRule::Create("/abc", "2"),
        TPathRule::Create("/ab", "3")},
       false,
       true,
       {{"/abc"}, {"/ab"}, {"/😀"}},
       {"2", "3", "1"}},
  };
  for (const auto& row : rows) {
    const TPathMapper mapper(
        row.rules, {.SourceWindows = row.sourceWindows, .TargetWindows = row.targetWindows});
    // Stops the test on a wrong count, since the loop below indexes Rules() by the positions of
    // the expected variants.
    ASSERT_EQ(mapper.Rules().size(), row.variants.size()) << row.name;
    // A mapper is an identity exactly when no rule survived compilation, including when rules were
    // given and dropped.
    EXPECT_EQ(mapper.IsIdentity(), row.variants.empty()) << row.name;
    for (std::size_t i = 0; i < row.variants.size(); ++i) {
      EXPECT_EQ(mapper.Rules()[i].Variants, row.variants[i]) << row.name;
      EXPECT_EQ(mapper.Rules()[i].ToPath, row.targets[i]) << row.name;
    }
  }
  // Create keeps the text as typed, blanks included. Trimming belongs to the compilation in the
  // mapper, which is why the rows above can pass untrimmed rules.
  EXPECT_EQ(TPathRule::Create(" a ", "b\\").FromPath, " a ");
}

TEST(PathMapper, IdentityMapsEveryPathToItself) {
  const TPathMapper mapper({TPathRule::Create("C:\\Users\\Demo", "c:/users/demo/")},
                           {.SourceWindows = true});
  ASSERT_FALSE(mapper.IsIdentity());  // differs in case and separators: a real rule
  // Once the trailing backslash of the target is stripped, both sides are the same text on the
  // same style, so the rule is dropped and nothing is left to match.
  const TPathMapper identity({TPathRule::Create("C:\\Users\\Demo", "C:\\Users\\Demo\\")},
                             {.SourceWindows = true});
  EXPECT_TRUE(identity.IsIdentity());
  std::string mapped = "stale";
  // Even a path below the named folder counts as not mapped here, and the output is cleared as for
  // any other miss.
  EXPECT_FALSE(identity.TryMap("C:\\Users\\Demo\\x", mapped));
  EXPECT_EQ(mapped, "");
  EXPECT_EQ(identity.Map("C:\\Users\\Demo\\x"), "C:\\Users\\Demo\\x");
  EXPECT_EQ(identity.Map(""), "");
  EXPECT_TRUE(TPathMapper({}, {.SourceWindows = false}).IsIdentity());
}

// Two rules naming the same source folder: the one given later wins, so a rule that the user
// adds after the proposed one (same home folder, another target) takes effect.
TEST(PathMapper, EqualLengthLaterRuleWins) {
  // Both sources have 7 characters and differ only in case and separator, so they match the same
  // paths and only their order decides. "C:\work\x" leaves "\x" as the rest, which goes behind the
  // target of the second rule.
  const TPathMapper mapper(
      {TPathRule::Create("C:\\Work", "D:\\first"), TPathRule::Create("c:/work", "D:\\second")},
      {.SourceWindows = true});
  EXPECT_EQ(mapper.Map("C:\\work\\x"), "D:\\second\\x");
  const TPathMapper reversed(
      {TPathRule::Create("c:/work", "D:\\second"), TPathRule::Create("C:\\Work", "D:\\first")},
      {.SourceWindows = true});
  EXPECT_EQ(reversed.Map("C:\\work\\x"), "D:\\first\\x");
  // Only among equally long sources: a longer one still wins, whatever its place.
  const TPathMapper longer({TPathRule::Create("/Users/demo/src", "C:\\src"),
                            TPathRule::Create("/Users/demo", "C:\\Users\\a"),
                            TPathRule::Create("/Users/demo", "C:\\Users\\b")},
                           {.SourceWindows = false});
  // The source ending in "src" has 15 characters against 11, so it wins although it was given
  // first. The tie-break by place applies only between the two rules for "/Users/demo", as the
  // next check shows.
  EXPECT_EQ(longer.Map("/Users/demo/src/x"), "C:\\src\\x");
  EXPECT_EQ(longer.Map("/Users/demo/doc"), "C:\\Users\\b\\doc");
}

// Rules added to a mapper take part in the longest match on the mapper's sides, and lose a tie
// against a rule of the mapper, which the user gave.
TEST(PathMapper, AddedRulesJoinTheLongestMatch) {
  const TPathMapper user({TPathRule::Create("C:\\Users\\anna", "C:\\Users\\jürgen"),
                          TPathRule::Create("C:\\Users\\anna\\app", "D:\\app")},
                         {.SourceWindows = true});
  // WithRules returns a new mapper. The second added rule names the same folder as a rule of the
  // user with an equally long source. Passed to a constructor, the later one would win; added
  // here, it must lose.
  const TPathMapper added =
      user.WithRules({TPathRule::Create("C:\\Users\\anna\\.claude\\projects\\C--Users-anna-app",
                                        "C:\\Users\\jürgen\\.claude\\projects\\D--app"),
                      TPathRule::Create("c:/users/anna/app", "E:\\lost")});
  // The first row fits both the rule for "C:\Users\anna" and the much longer added one. The longer
  // wins, so the project folder gets its new key; with the shorter rule alone, the old key would
  // stay in the path.
  ExpectMappings(
      added, {
                 {"below the added folder, case and separators as the source's",
                  "c:/users/anna/.claude/projects/c--Users-anna-app/s1/tool-results/t.txt",
                  "C:\\Users\\jürgen\\.claude\\projects\\D--app\\s1\\tool-results\\t.txt"},
                 {"another project folder keeps its key", "C:\\Users\\anna\\.claude\\projects\\x",
                  "C:\\Users\\jürgen\\.claude\\projects\\x"},
                 {"the user's rule wins a tie", "C:\\Users\\anna\\app\\a", "D:\\app\\a"},
                 {"no rule", "D:\\x", std::nullopt},
             });
  // The mapper added to is unchanged.
  EXPECT_EQ(user.Rules().size(), 2u);
  // The added rule that loses the tie is still kept in the list, hence two plus two. It is simply
  // never reached, because the rule of the user is tried before it.
  EXPECT_EQ(added.Rules().size(), 4u);
  // Sides carry over: a Mac source compares exactly and separates by "/" only.
  const TPathMapper mac =
      TPathMapper({TPathRule::Create("/Users/demo", "C:\\Users\\demo")}, {.SourceWindows = false})
          .WithRules(
              {TPathRule::Create("/Users/demo/.claude/projects/-a", "C:\\cfg\\projects\\C--a")});
  // With "-A" in place of "-a" the added rule does not match on a Mac source. The path then falls
  // back to the rule for "/Users/demo", which carries the rest over with its case intact.
  ExpectMappings(mac, {
                          {"mac path", "/Users/demo/.claude/projects/-a/s/t.txt",
                           "C:\\cfg\\projects\\C--a\\s\\t.txt"},
                          {"case differs", "/Users/demo/.claude/projects/-A/t",
                           "C:\\Users\\demo\\.claude\\projects\\-A\\t"},
                      });
  // Added to an identity, the rules are all there is.
  EXPECT_FALSE(TPathMapper({}, {.SourceWindows = true})
                   .WithRules({TPathRule::Create("C:\\a", "C:\\b")})
                   .IsIdentity());
}

// A root source ends in its own separator, so the rest starts right behind it, unlike below an
// ordinary folder. Whatever the two sides look like, exactly one separator must stand at the
// joint.
TEST(PathMapper, RootRulesMapEverythingBelowWithoutDoubledSeparators) {
  struct Row {
    const char* name;
    TPathRule rule;
    bool sourceWindows;
    std::string path;
    std::optional<std::string> expected;
  };
  // Two joints traced: "/Users/x" under "/" onto "D:\mac" needs a separator put in, giving
  // "D:\mac\Users\x", while "/Users/demo/x" onto "D:\" must not get a second one, giving "D:\x". A
  // bare "C:" as source matches only when a separator follows, so "C:\Users" maps and "C:Users"
  // does not.
  const std::vector<Row> rows = {
      {"mac root to drive root", TPathRule::Create("/", "D:\\"), false, "/Users/x", "D:\\Users\\x"},
      {"mac root itself", TPathRule::Create("/", "D:\\"), false, "/", "D:\\"},
      {"mac root to a folder", TPathRule::Create("/", "D:\\mac"), false, "/Users/x",
       "D:\\mac\\Users\\x"},
      {"doubled separator after a root collapses", TPathRule::Create("/", "D:\\"), false, "//x",
       "D:\\x"},
      {"relative path not below the root", TPathRule::Create("/", "D:\\"), false, "Users/x",
       std::nullopt},
      {"drive root to drive root", TPathRule::Create("C:\\", "D:\\"), true, "c:/Users/x",
       "D:\\Users\\x"},
      {"drive root to a folder", TPathRule::Create("C:/", "D:\\alt"), true, "C:\\Users",
       "D:\\alt\\Users"},
      {"drive root itself", TPathRule::Create("C:\\", "D:\\alt"), true, "C:\\", "D:\\alt"},
      {"bare drive letter", TPathRule::Create("C:", "D:\\"), true, "C:\\Users", "D:\\Users"},
      {"drive-relative path is not below the root", TPathRule::Create("C:", "D:\\"), true,
       "C:Users", std::nullopt},
      {"folder onto a drive root", TPathRule::Create("/Users/demo", "D:\\"), false, "/Users/demo/x",
       "D:\\x"},
      {"folder onto a drive root, the folder itself", TPathRule::Create("/Users/demo", "D:\\"),
       false, "/Users/demo", "D:\\"},
  };
  for (const auto& row : rows) {
    const TPathMapper mapper({row.rule}, {.SourceWindows = row.sourceWindows});
    std::string mapped;
    EXPECT_EQ(mapper.TryMap(row.path, mapped), row.expected.has_value()) << row.name;
    EXPECT_EQ(mapped, row.expected.value_or("")) << row.name;
  }
}

TEST(PathMapper, SeparatorsOfTheRestFollowTheTarget) {
  // The separators of the rest are rewritten for the target side, whichever of the two the Windows
  // path used: "\a/b\c" becomes "/a/b/c".
  const TPathMapper toMac({TPathRule::Create("C:\\src", "/Users/demo/src")},
                          {.SourceWindows = true, .TargetWindows = false});
  EXPECT_EQ(toMac.Map("C:\\src\\a/b\\c"), "/Users/demo/src/a/b/c");
  // Conversion stops at U+0000: what follows stays as it was.
  EXPECT_EQ(toMac.Map(std::string("C:\\src\\a\0\\b", 11)),
            std::string("/Users/demo/src/a\0\\b", 20));
  // On a Mac source a backslash is an ordinary character of a file name. Turning it into "/" would
  // split "x\y" into two levels, so it is carried over.
  const TPathMapper macToMac({TPathRule::Create("/a", "/b")},
                             {.SourceWindows = false, .TargetWindows = false});
  EXPECT_EQ(macToMac.Map("/a/x\\y"), "/b/x\\y");
}

// macOS spells "Büro" decomposed ("u" and U+0308), a rule typed on Windows composed.
TEST(PathMapper, ComparesAndWritesComposed) {
  // The bytes CC 88 are U+0308 in UTF-8. A hex escape takes in every hex digit that follows it,
  // and the literal works because "r" is none; a name going on with "a" to "f" would have to be
  // split into two literals.
  const std::string decomposed = "/Users/demo/Bu\xCC\x88ro";
  const TPathMapper composedRule({TPathRule::Create("/Users/demo/Büro", "C:\\Users\\demo\\Büro")},
                                 {.SourceWindows = false});
  // Source and target of this rule are both decomposed. The source must still match a composed
  // path, and the target must come out composed.
  const TPathMapper decomposedRule({TPathRule::Create(decomposed, "C:\\Daten\\Bu\xCC\x88ro")},
                                   {.SourceWindows = false});
  const TPathMapper home({TPathRule::Create("/Users/demo", "C:\\Users\\demo")},
                         {.SourceWindows = false});
  // "Bu" + U+0308 + "rox" composes to "Bürox", which starts with the source, but "x" follows where
  // a separator would have to stand.
  ExpectMappings(composedRule, {
                                   {"decomposed path", decomposed + "/A\xCC\x88rger",
                                    "C:\\Users\\demo\\Büro\\Ärger"},
                                   {"composed path", "/Users/demo/Büro", "C:\\Users\\demo\\Büro"},
                                   {"not below", "/Users/demo/Bu\xCC\x88rox", std::nullopt},
                               });
  ExpectMappings(decomposedRule, {{"composed path", "/Users/demo/Büro/x", "C:\\Daten\\Büro\\x"}});
  // A rule above the folder writes the rest composed too.
  ExpectMappings(home, {{"rest composed", decomposed, "C:\\Users\\demo\\Büro"}});
  // Unmapped, a decomposed spelling keeps its bytes.
  std::string mapped;
  // Composing is part of mapping only. Map returns the very input on a miss, so a path outside the
  // rules still names the same bytes as before.
  EXPECT_FALSE(home.TryMap("/Volumes/Bu\xCC\x88ro", mapped));
  EXPECT_EQ(home.Map("/Volumes/Bu\xCC\x88ro"), "/Volumes/Bu\xCC\x88ro");
}

}  // namespace
