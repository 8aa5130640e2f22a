// What the window looks like: its pixels and its shape. Both are kept by the X server, which
// repaints an exposed window from them at once, without the program and without flicker.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <span>
#include <vector>

#include "platform/window_system.h"
#include "platform/x11/connection.h"

namespace velunar::platform::x11 {

class Surface {
 public:
  Surface(const Connection& connection, xcb_window_t window, int width, int height);

  PictureHandle CreatePicture(int width, int height) const;
  void SetPixels(PictureHandle picture, Rect area, std::span<const Pixel> pixels) const;
  void Draw(Rect area, Pixel ground, std::span<const PlacedPicture> pictures) const;

  // Cuts the window to the union of `rectangles`, for the eye and for the mouse.
  void SetShape(std::span<const Rect> rectangles) const;
  void RemoveShape() const { ApplyMask(XCB_PIXMAP_NONE); }

 private:
  xcb_pixmap_t CreatePixmap(std::uint8_t depth, Rect size) const;
  void Copy(xcb_drawable_t source, Rect part, xcb_drawable_t target, Point at) const;
  void ApplyMask(xcb_pixmap_t mask) const;
  std::uint32_t InVisual(Pixel pixel) const;
  std::vector<std::uint8_t> Encode(std::span<const Pixel> pixels, std::size_t width) const;

  xcb_connection_t* x_;
  xcb_window_t window_;
  Rect bounds_;
  const xcb_visualtype_t& visual_;
  const xcb_format_t& format_;
  xcb_pixmap_t pixels_;
  xcb_gcontext_t context_;
};

}  // namespace velunar::platform::x11
