/*
 * Estimates a job's remaining time from its average pace and words it with the percentage and
 * sizes. The seconds from TTimeLeft::Report go into ProgressText, which leaves that part out when
 * there are none and otherwise words them with TimeLeftText. TTimeLeft remembers earlier reports,
 * so one job's reports belong to one object, in order and timed by one clock.
 */
#include "view/progress_throttle.h"

#include <algorithm>
#include <limits>

#include "base/text.h"

std::optional<std::uint64_t> TTimeLeft::Report(std::uint64_t done, std::uint64_t total,
                                               std::uint64_t nowMs) {
  // After this check done is at least FStartDone, so the unsigned subtraction below cannot wrap.
  if (!FStarted || done < FLastDone || total != FLastTotal) {
    FStarted = true;
    FStartMs = nowMs;
    FStartDone = done;
  }
  // Stored before the early returns, so that a restart is noticed even while there is no estimate.
  FLastDone = done;
  FLastTotal = total;
  if (total == 0 || done >= total || nowMs < FStartMs + kMinRunMs) return std::nullopt;
  const std::uint64_t progressed = done - FStartDone;
  // The share counts from the first report: a job first seen at 500 of 1000 has no estimate until
  // 510. From 0, with 100 of 1000 done after 4000 ms, the result is 900 × 4000 ÷ 100 ÷ 1000 = 36
  // seconds.
  if (progressed == 0 || Permille(progressed, total) < kMinPermille) return std::nullopt;
  // In floating point: bytes times milliseconds overflow 64 bits for large packages.
  const double left = static_cast<double>(total - done) * static_cast<double>(nowMs - FStartMs) /
                      static_cast<double>(progressed) / 1000.0;
  // Checked before the cast, because converting a double too large for the integer type is
  // undefined.
  if (left >= static_cast<double>(std::numeric_limits<std::uint32_t>::max())) return std::nullopt;
  return static_cast<std::uint64_t>(left + 0.5);
}

std::string TimeLeftText(std::uint64_t seconds) {
  if (seconds < 55) {
    // Rounded up to a multiple of 5, at least 5: 0 gives 5, 41 gives 45, 54 gives 55. From 55 on
    // the text says 1 minute.
    const std::uint64_t rounded = std::max<std::uint64_t>(5, (seconds + 4) / 5 * 5);
    return "noch etwa " + text::CountText(rounded, "Sekunde", "Sekunden");
  }
  // Rounded before the split into hours, so 3570 seconds become 60 minutes and read as one hour,
  // not as 60 minutes.
  const std::uint64_t minutes = (seconds + 30) / 60;
  if (minutes < 60) return "noch etwa " + text::CountText(minutes, "Minute", "Minuten");
  const std::string hours = "noch etwa " + text::CountText(minutes / 60, "Stunde", "Stunden");
  if (minutes % 60 == 0) return hours;
  return hours + " und " + text::CountText(minutes % 60, "Minute", "Minuten");
}

std::string ProgressText(std::uint64_t done, std::uint64_t total,
                         std::optional<std::uint64_t> secondsLeft,
                         const std::function<std::string(std::int64_t bytes)>& formatSize) {
  if (total == 0) return "";
  constexpr auto kMaxBytes = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  const auto bytes = [&](std::uint64_t count) {
    // A count above the signed maximum would turn negative in the cast.
    return formatSize(static_cast<std::int64_t>(std::min(count, kMaxBytes)));
  };
  // The division cuts off, so 999 thousandths still read 99 %.
  std::string out = std::to_string(Permille(done, total) / 10) + " %";
  if (formatSize) out += " · " + bytes(std::min(done, total)) + " von " + bytes(total);
  if (secondsLeft) out += " · " + TimeLeftText(*secondsLeft);
  return out;
}
