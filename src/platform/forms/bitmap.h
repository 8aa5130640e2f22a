// A picture, read in place from the bytes of a BMP file that is compiled into the program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/forms/failure.h"
#include "platform/forms/little_endian.h"
#include "platform/window_system.h"

namespace velunar::forms {

class Bitmap {
 public:
  // Evaluated by the compiler, so a file of the wrong kind stops the build.
  constexpr explicit Bitmap(std::span<const std::uint8_t> file)
      : width_(LittleEndian<std::int32_t>(file, 18)),
        height_(LittleEndian<std::int32_t>(file, 22)),
        rows_(file.subspan(LittleEndian<std::uint32_t>(file, 10))) {
    const auto bits_per_pixel = LittleEndian<std::uint16_t>(file, 28);
    const auto compression = LittleEndian<std::uint32_t>(file, 30);
    if (bits_per_pixel != 24 || compression != 0 || height_ <= 0 ||
        rows_.size() < static_cast<std::size_t>(height_) * Stride()) {
      throw Failure("Not an uncompressed, bottom-up, 24-bit bitmap");
    }
  }

  int Width() const { return width_; }
  int Height() const { return height_; }

  platform::Pixel At(int x, int y) const {
    const auto row = static_cast<std::size_t>(height_ - 1 - y);
    const auto bgr = rows_.subspan(row * Stride() + static_cast<std::size_t>(x) * 3);
    return static_cast<platform::Pixel>(bgr[2] << 16 | bgr[1] << 8 | bgr[0]);
  }

 private:
  // Rows are padded to a multiple of four bytes.
  constexpr std::size_t Stride() const {
    return (static_cast<std::size_t>(width_) * 3 + 3) / 4 * 4;
  }

  int width_;
  int height_;
  std::span<const std::uint8_t> rows_;
};

}  // namespace velunar::forms
