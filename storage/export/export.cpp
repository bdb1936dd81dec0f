// The export's rules that need no file system: texts, the time stamp, the project path and
// the beginning of an unfinished package.
#include <algorithm>
#include <cstdio>

#include "base/text.h"
#include "base/zip_format.h"
#include "paths/project_key.h"
#include "storage/export/export.h"

std::string UnexportableNameText(std::string_view file, std::string_view name) {
  // A name that is no valid UTF-8 (a lone surrogate in a Windows name) is shown as it reads.
  return text::RepairUtf8(text::Format(
      "%s kann nicht exportiert werden: Der Name „%s“ enthält „..“ oder ein anderes Zeichen, "
      "das der Import ablehnt. Bitte umbenennen (zum Beispiel „..“ durch „.“ ersetzen) und "
      "erneut exportieren. Es wurde nichts geschrieben.",
      {file, name}));
}

std::string CreatedAtText(const TDateTime& t) {
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", t.Year, t.Month,
                t.Day, t.Hour, t.Minute, t.Second, t.Millisecond);
  return buffer;
}

namespace {

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day) {
  year -= month <= 2;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const auto yearOfEra = static_cast<unsigned>(year - era * 400);
  const unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

}  // namespace

std::optional<std::int64_t> CreatedAtMilliseconds(std::string_view text) {
  // "yyyy-mm-ddThh:nn:ss.zzzZ": digits where the pattern has 'd', the rest as it stands.
  constexpr std::string_view kPattern = "dddd-dd-ddTdd:dd:dd.dddZ";
  if (text.size() != kPattern.size()) return std::nullopt;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    if (kPattern[i] == 'd' ? !digit : text[i] != kPattern[i]) return std::nullopt;
  }
  const auto number = [&](std::size_t at, std::size_t length) {
    unsigned value = 0;
    for (std::size_t i = at; i < at + length; ++i)
      value = value * 10 + static_cast<unsigned>(text[i] - '0');
    return value;
  };
  const unsigned year = number(0, 4), month = number(5, 2), day = number(8, 2);
  const unsigned hour = number(11, 2), minute = number(14, 2), second = number(17, 2);
  constexpr unsigned kDaysIn[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  if (month < 1 || month > 12 || day < 1 || day > kDaysIn[month - 1] ||
      (month == 2 && day == 29 && !leap) || hour > 23 || minute > 59 || second > 59) {
    return std::nullopt;
  }
  const std::int64_t seconds =
      DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
  return seconds * 1000 + number(20, 3);
}

std::string TranscriptProjectPath(std::string_view recordedCwd, std::string_view sessionCwd,
                                  std::string_view projectKey) {
  const std::string_view path = recordedCwd.empty() ? sessionCwd : recordedCwd;
  // The project folder's name comes from the folder the project lives in. When the recorded
  // folder does not lead to that name but the session's does, the session's folder is the one
  // the import must map; otherwise the recorded one is the better witness. A long path leads
  // to Claude's shortened name for it as well as to its full key.
  if (!ProjectKeyFits(projectKey, path) && ProjectKeyFits(projectKey, sessionCwd))
    return std::string(sessionCwd);
  return std::string(path);
}

std::vector<std::string> MemoryKeysInOrder(const std::map<std::string, std::string>& projects) {
  std::vector<std::string> keys;
  keys.reserve(projects.size());
  for (const auto& [key, path] : projects) keys.push_back(key);
  std::stable_sort(keys.begin(), keys.end(), [](const std::string& a, const std::string& b) {
    return text::CompareUtf16(a, b) < 0;
  });
  return keys;
}

bool IsUnfinishedPackageStart(std::string_view bytes) {
  if (bytes.empty()) return true;
  constexpr std::string_view kFirstFolder = "sessions/";
  if (bytes.size() < zip::format::kLocalHeaderSize + kFirstFolder.size()) return false;
  const auto byte = [bytes](std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at]));
  };
  const auto u16 = [&byte](std::size_t at) { return byte(at) | byte(at + 1) << 8; };
  const std::uint32_t signature = u16(0) | u16(2) << 16;
  const std::uint32_t flags = u16(6);
  const std::uint32_t nameSize = u16(26);
  return signature == zip::format::kLocalHeaderSignature && (flags & zip::format::kFlagUtf8) != 0 &&
         nameSize > kFirstFolder.size() &&
         bytes.substr(zip::format::kLocalHeaderSize, kFirstFolder.size()) == kFirstFolder;
}
