#include "paths/path_mapper.h"

#include <algorithm>

#include "base/nfc.h"
#include "base/text.h"

namespace {

bool IsSeparatorOf(char c, bool windows) { return c == '/' || (windows && c == '\\'); }

// A drive root such as C:\ keeps its separator; a lone "/" stays; everything else loses its
// trailing separators, so "/Users/demo//" and "/Users/demo" are the same rule.
std::string StripTrailingSeparators(std::string_view s, bool windows) {
  while (s.size() >= 2 && IsSeparatorOf(s.back(), windows)) {
    if (windows && s[s.size() - 2] == ':' && text::Utf16Length(s) == 3) break;
    s.remove_suffix(1);
  }
  return std::string(s);
}

std::string Replaced(std::string s, char from, char to) {
  std::replace(s.begin(), s.end(), from, to);
  return s;
}

// Whether s begins with the variant, which is already lowercased when ignoreCase is set.
bool StartsWith(std::string_view s, std::string_view variant, bool ignoreCase) {
  if (s.size() < variant.size()) return false;
  if (!ignoreCase) return s.compare(0, variant.size(), variant) == 0;
  for (std::size_t i = 0; i < variant.size(); ++i) {
    if (text::AsciiLower(s[i]) != variant[i]) return false;
  }
  return true;
}

}  // namespace

TPathRule TPathRule::Create(std::string AFrom, std::string ATo) {
  return TPathRule{std::move(AFrom), std::move(ATo)};
}

TPathMapper::TPathMapper(const std::vector<TPathRule>& ARules, TPathSides ASides)
    : FRules(Compile(ARules, ASides)),
      FSourceWindows(ASides.SourceWindows),
      FTargetWindows(ASides.TargetWindows) {
  // Of two rules naming the same source folder the later one wins: a rule added after the
  // proposed ones is meant to override them. Reversed, then sorted stably, they are tried in
  // that order.
  std::reverse(FRules.begin(), FRules.end());
  SortRules();
}

TPathMapper TPathMapper::WithRules(const std::vector<TPathRule>& AMore) const {
  TPathMapper mapper = *this;
  std::vector<TRule> more =
      Compile(AMore, {.SourceWindows = FSourceWindows, .TargetWindows = FTargetWindows});
  std::reverse(more.begin(), more.end());
  // After this mapper's rules, which are in their order already, so that these win a tie.
  mapper.FRules.insert(mapper.FRules.end(), std::make_move_iterator(more.begin()),
                       std::make_move_iterator(more.end()));
  mapper.SortRules();
  return mapper;
}

std::vector<TPathMapper::TRule> TPathMapper::Compile(const std::vector<TPathRule>& rules,
                                                     TPathSides sides) {
  std::vector<TRule> compiled;
  for (const TPathRule& given : rules) {
    // Both sides composed: a folder typed here and the same folder as macOS spells it compare
    // equal, and what a rule writes is spelled as Windows and Claude spell it.
    std::string from =
        StripTrailingSeparators(text::ToNfc(text::Trim(given.FromPath)), sides.SourceWindows);
    std::string to =
        StripTrailingSeparators(text::ToNfc(text::Trim(given.ToPath)), sides.TargetWindows);
    if (from.empty() || to.empty()) continue;
    // Between different styles an identical text is a real change (separators convert).
    if (from == to && sides.SourceWindows == sides.TargetWindows) continue;
    TRule rule;
    if (sides.SourceWindows) {
      rule.Variants.push_back(text::AsciiLower(Replaced(from, '/', '\\')));
      rule.Variants.push_back(text::AsciiLower(Replaced(from, '\\', '/')));
    } else {
      rule.Variants.push_back(from);
    }
    rule.ToPath = std::move(to);
    rule.Len = text::Utf16Length(from);
    compiled.push_back(std::move(rule));
  }
  return compiled;
}

void TPathMapper::SortRules() {
  std::stable_sort(FRules.begin(), FRules.end(),
                   [](const TRule& a, const TRule& b) { return a.Len > b.Len; });
}

bool TPathMapper::IsSeparator(char c) const { return IsSeparatorOf(c, FSourceWindows); }

bool TPathMapper::IsTargetSeparator(char c) const { return IsSeparatorOf(c, FTargetWindows); }

TPathMapper::TMatch TPathMapper::FindMatch(std::string_view s) const {
  if (FRules.empty() || s.empty()) return {};
  for (const TRule& rule : FRules) {
    for (const std::string& variant : rule.Variants) {
      if (!StartsWith(s, variant, FSourceWindows)) continue;
      const std::size_t restStart = variant.size();
      // A root such as "/" or c:\ ends in its own separator, so what follows is below it.
      const bool prefixEndsInSeparator = IsSeparator(variant.back());
      if (restStart == s.size() || IsSeparator(s[restStart]) || s[restStart] == '\0' ||
          prefixEndsInSeparator) {
        return {&rule, restStart, prefixEndsInSeparator};
      }
    }
  }
  return {};
}

void TPathMapper::ConvertSeparators(std::string_view rest, std::string& out) const {
  const std::size_t first = out.size();
  out += rest;
  if (!FSourceWindows && !FTargetWindows) return;
  const char target = FTargetWindows ? '\\' : '/';
  for (std::size_t i = first; i < out.size() && out[i] != '\0'; ++i) {
    if (IsSeparator(out[i])) out[i] = target;
  }
}

bool TPathMapper::TryMap(std::string_view given, std::string& mapped) const {
  mapped.clear();
  // A decomposed spelling is matched, and mapped, composed; a path no rule maps keeps its bytes.
  std::string composed;
  std::string_view s = given;
  if (!FRules.empty() && text::HasCombiningMark(given)) {
    composed = text::ToNfc(given);
    s = composed;
  }
  const TMatch match = FindMatch(s);
  if (!match.Rule) return false;
  const std::string_view rest = s.substr(match.RestStart);
  const std::string& to = match.Rule->ToPath;
  mapped = to;
  if (rest.empty()) return true;
  // Joining never doubles a separator (D:\ + \x) nor drops one ("/" matched, D:\data + x).
  const bool toEndsInSeparator = IsTargetSeparator(to.back());
  if (IsSeparator(rest.front())) {
    ConvertSeparators(rest.substr(toEndsInSeparator ? 1 : 0), mapped);
  } else {
    if (match.PrefixEndsInSeparator && !toEndsInSeparator) mapped += FTargetWindows ? '\\' : '/';
    ConvertSeparators(rest, mapped);
  }
  return true;
}

std::string TPathMapper::Map(std::string_view s) const {
  std::string mapped;
  if (TryMap(s, mapped)) return mapped;
  return std::string(s);
}
