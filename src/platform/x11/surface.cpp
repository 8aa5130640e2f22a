#include "platform/x11/surface.h"

#include <xcb/shape.h>

#include <bit>
#include <cstddef>
#include <cstring>
#include <stdexcept>

namespace velunar::platform::x11 {
namespace {

constexpr const char* kNoTrueColour = "Cannot draw: the display does not use true colour";

const xcb_visualtype_t& RootVisual(const xcb_screen_t& screen) {
  for (auto depths = xcb_screen_allowed_depths_iterator(&screen); depths.rem > 0;
       xcb_depth_next(&depths)) {
    for (const auto& visual : std::span(xcb_depth_visuals(depths.data), depths.data->visuals_len)) {
      if (visual.visual_id == screen.root_visual && visual._class == XCB_VISUAL_CLASS_TRUE_COLOR) {
        return visual;
      }
    }
  }
  throw std::runtime_error(kNoTrueColour);
}

const xcb_format_t& FormatOfDepth(const xcb_setup_t* setup, std::uint8_t depth) {
  for (const auto& format : std::span(xcb_setup_pixmap_formats(setup), setup->pixmap_formats_len)) {
    if (format.depth == depth && format.bits_per_pixel % 8 == 0) {
      return format;
    }
  }
  throw std::runtime_error(kNoTrueColour);
}

// Scales the low byte of `channel` to the bits of `mask`.
std::uint32_t InMask(Pixel channel, std::uint32_t mask) {
  const int shift = std::countr_zero(mask);
  return (channel & 0xFF) * (mask >> shift) / 0xFF << shift;
}

}  // namespace

Surface::Surface(const Connection& connection, xcb_window_t window, int width, int height)
    : x_(connection.Get()),
      window_(window),
      bounds_{0, 0, width, height},
      visual_(RootVisual(connection.Screen())),
      format_(FormatOfDepth(xcb_get_setup(x_), connection.Screen().root_depth)),
      pixels_(CreatePixmap(format_.depth, bounds_)),
      context_(xcb_generate_id(x_)) {
  // Or the server would answer every copy with an event, and wake the program for nothing.
  const std::uint32_t off = 0;
  xcb_create_gc(x_, context_, pixels_, XCB_GC_GRAPHICS_EXPOSURES, &off);
}

xcb_pixmap_t Surface::CreatePixmap(std::uint8_t depth, Rect size) const {
  const xcb_pixmap_t pixmap = xcb_generate_id(x_);
  const xcb_rectangle_t native = ToNative(size);
  xcb_create_pixmap(x_, depth, pixmap, window_, native.width, native.height);
  return pixmap;
}

PictureHandle Surface::CreatePicture(int width, int height) const {
  return PictureHandle{CreatePixmap(format_.depth, {0, 0, width, height})};
}

void Surface::SetPixels(PictureHandle picture, Rect area, std::span<const Pixel> pixels) const {
  const xcb_rectangle_t to = ToNative(area);
  const std::vector<std::uint8_t> bytes = Encode(pixels, to.width);
  xcb_put_image(x_, XCB_IMAGE_FORMAT_Z_PIXMAP, static_cast<xcb_pixmap_t>(picture), context_,
                to.width, to.height, to.x, to.y, 0, format_.depth,
                static_cast<std::uint32_t>(bytes.size()), bytes.data());
}

void Surface::Draw(Rect area, Pixel ground, std::span<const PlacedPicture> pictures) const {
  const std::uint32_t colour = InVisual(ground);
  const xcb_rectangle_t native = ToNative(area);
  xcb_change_gc(x_, context_, XCB_GC_FOREGROUND, &colour);
  xcb_poly_fill_rectangle(x_, pixels_, context_, 1, &native);
  for (const auto& [picture, part, at] : pictures) {
    Copy(static_cast<xcb_pixmap_t>(picture), part, pixels_, at);
  }

  // Set anew each time, because a server is free to copy a background when it is set.
  xcb_change_window_attributes(x_, window_, XCB_CW_BACK_PIXMAP, &pixels_);
  // Clearing the area would do too, but is far slower through a ragged shape.
  Copy(pixels_, area, window_, area.Origin());
}

void Surface::Copy(xcb_drawable_t source, Rect part, xcb_drawable_t target, Point at) const {
  const xcb_rectangle_t from = ToNative(part);
  xcb_copy_area(x_, source, target, context_, from.x, from.y, static_cast<std::int16_t>(at.x),
                static_cast<std::int16_t>(at.y), from.width, from.height);
}

std::uint32_t Surface::InVisual(Pixel pixel) const {
  return InMask(pixel >> 16, visual_.red_mask) | InMask(pixel >> 8, visual_.green_mask) |
         InMask(pixel, visual_.blue_mask);
}

std::vector<std::uint8_t> Surface::Encode(std::span<const Pixel> pixels, std::size_t width) const {
  const std::size_t size = format_.bits_per_pixel / 8U;
  const std::size_t pad = format_.scanline_pad / 8U;
  const bool low_byte_first = xcb_get_setup(x_)->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
  const std::size_t stride = (width * size + pad - 1) / pad * pad;
  std::vector<std::uint8_t> bytes(pixels.size() / width * stride);

  // Nearly every display lays out its pixels as we do. Converting them would slow the start.
  if (size == sizeof(Pixel) && low_byte_first == (std::endian::native == std::endian::little) &&
      visual_.red_mask == 0xFF0000 && visual_.green_mask == 0xFF00 && visual_.blue_mask == 0xFF) {
    std::memcpy(bytes.data(), pixels.data(), pixels.size_bytes());
    return bytes;
  }

  for (std::size_t n = 0; n < pixels.size(); ++n) {
    const std::uint32_t value = InVisual(pixels[n]);
    const std::size_t start = n / width * stride + n % width * size;
    for (std::size_t i = 0; i < size; ++i) {
      bytes[start + i] =
          static_cast<std::uint8_t>(value >> 8 * (low_byte_first ? i : size - 1 - i));
    }
  }
  return bytes;
}

void Surface::SetShape(std::span<const Rect> rectangles) const {
  // Painting the rectangles into a mask costs the same for each, however ragged their union is.
  // Sent as a list, they would take quadratic time to merge and might not fit into a request.
  const xcb_pixmap_t mask = CreatePixmap(1, bounds_);
  const xcb_gcontext_t brush = xcb_generate_id(x_);
  xcb_create_gc(x_, brush, mask, 0, nullptr);
  const auto paint = [&](std::span<const Rect> areas, std::uint32_t bit) {
    xcb_change_gc(x_, brush, XCB_GC_FOREGROUND, &bit);
    for (const Rect area : areas) {
      if (const Rect inside = area.ClippedTo(bounds_); !inside.Empty()) {
        const xcb_rectangle_t native = ToNative(inside);
        xcb_poly_fill_rectangle(x_, mask, brush, 1, &native);
      }
    }
  };
  paint({&bounds_, 1}, 0);
  paint(rectangles, 1);
  ApplyMask(mask);
  xcb_free_gc(x_, brush);
  xcb_free_pixmap(x_, mask);
}

void Surface::ApplyMask(xcb_pixmap_t mask) const {
  xcb_shape_mask(x_, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, window_, 0, 0, mask);
}

}  // namespace velunar::platform::x11
