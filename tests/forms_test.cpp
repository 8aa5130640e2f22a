// The corners of the run time that the program's story does not reach.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <limits>

#include "fake_window_system.h"
#include "platform/forms/failure.h"
#include "platform/forms/record_file.h"
#include "platform/forms/twips.h"

namespace velunar::forms {
namespace {

TEST(Arithmetic, FailsInsteadOfGoingWrong) {
  EXPECT_EQ(Narrow<std::uint8_t>(0), 0);
  EXPECT_EQ(Narrow<std::uint8_t>(255), 255);
  // NaN is neither below 0 nor above 255, so a check that only looks for values too small or too
  // large would let it through.
  for (const double value : {-1.0, 256.0, std::numeric_limits<double>::quiet_NaN()}) {
    EXPECT_THROW(Narrow<std::uint8_t>(value), Failure) << value;
  }
  // One more than the largest 32-bit integer, and exact as a double.
  EXPECT_THROW(Narrow<std::int32_t>(2147483648.0), Failure);
  EXPECT_THROW(Checked(std::numeric_limits<float>::infinity()), Failure);
}

TEST(Twips, GoToTheNearestPixel) {
  // A pixel is 15 twips: 7 / 15 is under a half and gives 0, 8 / 15 is over and gives 1. Negative
  // values mirror this.
  const std::pair<Twips, int> cases[] = {{7, 0}, {8, 1}, {200, 13}, {-7, 0}, {-8, -1}};
  for (const auto& [twips, pixels] : cases) {
    EXPECT_EQ(ToPixels(twips), pixels) << twips;
  }
}

TEST(RecordFile, ReadsByNumberAndFailsOnARecordThatHasGone) {
  const platform::FakeWindowSystem system;
  std::ofstream(system.RegionFile()) << "aabbcc";
  RecordFile file = RecordFile::OpenRecordFile(system.RegionFile(), 2);
  std::array<std::uint8_t, 2> record{};

  // Goes straight to the third record, at byte 4, without reading the first two.
  file.ReadRecord(3, record);
  EXPECT_THAT(record, testing::ElementsAre('c', 'c'));
  EXPECT_TRUE(file.AtEndOfFile());

  // Leaves one byte of the second record while the file is open. Half a record must count as a
  // failure, not as data.
  std::filesystem::resize_file(system.RegionFile(), 3);
  EXPECT_THAT([&] { file.ReadRecord(2, record); },
              testing::ThrowsMessage<Failure>("Cannot read " + system.RegionFile().string() +
                                              ": Unexpected end of file"));
}

}  // namespace
}  // namespace velunar::forms
