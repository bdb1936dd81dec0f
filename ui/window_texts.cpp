/*
 * Small text helpers without shared state: sentence endings, the dated package name, the .zip test
 * and two German messages.
 */
#include "ui/window_texts.h"

#include <cstdio>

#include "base/text.h"

std::string WithFullStop(std::string message) {
  // The cast makes UTF-8 bytes from 0x80 up compare as high, where a signed char would be
  // negative.
  if (message.empty() || static_cast<unsigned char>(message.back()) > '.') message += '.';
  return message;
}

std::string ProposedPackageName(const TDateTime& today) {
  char name[64];
  // Zero padding makes the names sort by date: 5 March 2024 gives Claude-Sitzungen-2024-03-05.zip.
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
  return text::Format("%s ist in Mappenzug zum Importieren geöffnet und kann nicht überschrieben "
                      "werden. Bitte einen anderen Namen wählen.",
                      {zipName});
}
