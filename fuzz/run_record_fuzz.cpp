// Parses arbitrary text as a run's record (it lies on the disk, where anything may have happened
// to it). Nothing may come out but a record or none; a record written out again line by line
// reads back as the same record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "storage/files/run_record.h"

namespace {

// Size and checksum belong to the steps that write a file; a line of another step may carry
// them, but they say nothing there and are not written out again.
bool SameStep(const TRunStep& a, const TRunStep& b) {
  const bool writes = a.Kind == TRunStepKind::Create || a.Kind == TRunStepKind::Replace;
  return a.Kind == b.Kind && a.Path == b.Path && a.Backup == b.Backup && a.Lines == b.Lines &&
         (!writes || (a.Size == b.Size && a.Crc == b.Crc));
}

bool SameRecord(const TRunRecord& a, const TRunRecord& b) {
  const TRunRecordHeader& x = a.Header;
  const TRunRecordHeader& y = b.Header;
  if (x.Version != y.Version || x.Kind != y.Kind || x.StartedAt != y.StartedAt ||
      x.Source != y.Source || x.Sessions != y.Sessions || x.ConfigDir != y.ConfigDir ||
      x.AppDir != y.AppDir || a.Steps.size() != b.Steps.size())
    return false;
  for (std::size_t i = 0; i < a.Steps.size(); ++i)
    if (!SameStep(a.Steps[i], b.Steps[i])) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::optional<TRunRecord> record = ParseRunRecord(text);
  // A text without one complete line is the record of a run killed before it wrote its header:
  // nothing to write out again.
  if (!record || text.find('\n') == std::string_view::npos) return 0;
  std::string again = RunRecordHeaderLine(record->Header);
  for (const TRunStep& step : record->Steps) again += RunStepLine(step);
  const std::optional<TRunRecord> back = ParseRunRecord(again);
  if (!back || !SameRecord(*record, *back)) std::abort();
  CountChanges(*record);
  return 0;
}
