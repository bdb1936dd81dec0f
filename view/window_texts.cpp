/*
 * Shapes the window's messages, file names and captions, each function working from its arguments
 * alone. AccessKey and WithoutAccessMark must read "&" alike: a single one marks the next
 * character, a doubled one stands for itself. Captions are UTF-8, so a key can be longer than one
 * byte.
 */
#include "view/window_texts.h"

#include <cstdio>

#include "base/text.h"

std::string WithFullStop(std::string message) {
  // Without the cast, the last byte of a letter such as "ü" would be negative where char is
  // signed, and no full stop would follow.
  if (message.empty() || static_cast<unsigned char>(message.back()) > '.') message += '.';
  return message;
}

std::string ProposedPackageName(const TDateTime& today) {
  char name[64];
  // Zero padding makes the names sort by date.
  std::snprintf(name, sizeof name, "Claude-Sitzungen-%04d-%02d-%02d.zip", today.Year, today.Month,
                today.Day);
  return name;
}

bool HasZipExtension(std::string_view fileName) {
  return text::EndsWithIgnoreAsciiCase(fileName, ".zip");
}

std::string OverwriteTipText(std::string_view backupsDir) {
  return "Alte Dateien werden vorher in " + std::string(backupsDir) + " gesichert.";
}

std::string OpenPackageTargetText(std::string_view zipName) {
  return text::Format(
      "%s ist in Mappenzug zum Importieren geöffnet und kann nicht überschrieben "
      "werden. Bitte einen anderen Namen wählen.",
      {zipName});
}

namespace {

// The length of the UTF-8 sequence that begins with lead.
std::size_t SequenceLength(unsigned char lead) {
  // Tested from the highest bound down, since each lower bound also admits the longer sequences'
  // lead bytes.
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

}  // namespace

std::string AccessKey(std::string_view caption) {
  for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    if (caption[i + 1] == '&') {
      // Skips the pair's second "&", which would otherwise pass for a mark: "A && &B" gives "b".
      ++i;
      continue;
    }
    // Takes the whole sequence: "&Über" yields C3 9C, which becomes C3 BC, "ü". At the caption's
    // end substr takes what is left.
    std::string key(
        caption.substr(i + 1, SequenceLength(static_cast<unsigned char>(caption[i + 1]))));
    if (key.size() == 1) key[0] = text::AsciiLower(key[0]);
    // Ä, Ö, Ü: C3 84, C3 96, C3 9C; their small letters lie 0x20 above.
    if (key.size() == 2 && key[0] == '\xC3' &&
        (key[1] == '\x84' || key[1] == '\x96' || key[1] == '\x9C'))
      key[1] = static_cast<char>(key[1] + 0x20);
    return key;
  }
  return {};
}

std::string WithoutAccessMark(std::string_view caption) {
  std::string plain;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    // Steps over the mark and keeps what follows, so "&&" leaves one "&"; a lone "&" at the end
    // stays.
    if (caption[i] == '&' && i + 1 < caption.size()) ++i;
    plain += caption[i];
  }
  return plain;
}

std::string AccessibleName(std::string_view label) {
  // The mark goes first, then blanks and colons in any mix: "&Ziel:  " becomes "Ziel".
  std::string name = WithoutAccessMark(label);
  while (!name.empty() && (name.back() == ' ' || name.back() == ':')) name.pop_back();
  return name;
}
