/*
 * Turns a file of fixed-length records into a single region. ReadRegionFile reads the records in
 * order, has the window system make a rectangle of each, and merges it into the first one that
 * could be made. Only that first handle survives the loop and passes to the caller.
 */
#include "region/region_file.h"

#include <array>
#include <cstdint>

#include "platform/forms/failure.h"
#include "platform/forms/little_endian.h"
#include "platform/forms/record_file.h"

namespace velunar::region {
namespace {

using forms::RecordFile;
using platform::RegionHandle;

// In window pixels. Mind the order: both columns come before both rows.
struct RectRecord {
  std::int16_t X1;
  std::int16_t X2;
  std::int16_t Y1;
  std::int16_t Y2;
};

constexpr int kRecordLength = 8;

RectRecord ReadRectRecord(RecordFile& file, std::int32_t number) {
  std::array<std::uint8_t, kRecordLength> bytes{};
  file.ReadRecord(number, bytes);
  const auto field = [&](unsigned at) { return forms::LittleEndian<std::int16_t>(bytes, at); };
  // Fields 1, 2, 3, 4 thus become CreateRectRgn(1, 3, 2, 4).
  return {.X1 = field(0), .X2 = field(2), .Y1 = field(4), .Y2 = field(6)};
}

}  // namespace

RegionHandle ReadRegionFile(platform::WindowSystem& system, const std::string& path) {
  RegionHandle merged = RegionHandle::Null;
  std::int32_t number = 0;

  RecordFile file = RecordFile::OpenRecordFile(path, kRecordLength);
  while (!file.AtEndOfFile()) {
    // Records are numbered from 1. The sum is a double, so going past 2147483647 throws a Failure
    // in Narrow instead of overflowing.
    number = forms::Narrow<std::int32_t>(number + 1.0);
    const RectRecord record = ReadRectRecord(file, number);
    // A rectangle that cannot be made is null, and in either branch adds nothing.
    const RegionHandle rectangle = system.CreateRectRgn(record.X1, record.Y1, record.X2, record.Y2);
    if (merged == RegionHandle::Null) {
      merged = rectangle;
    } else {
      // The result is ignored, so a failed merge does not stop the reading.
      system.CombineRgn(merged, merged, rectangle, platform::RGN_OR);
      system.DeleteObject(rectangle);
    }
  }
  file.CloseRecordFile();
  return merged;
}

}  // namespace velunar::region
