// All that the program asks of the system it runs on. A backend only translates: what is drawn,
// what was clicked and when a timer is due are decided above this interface.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "platform/geometry.h"

namespace velunar::platform {

using Duration = std::chrono::microseconds;
using Pixel = std::uint32_t;  // 0x00RRGGBB

enum class WindowHandle : std::intptr_t { Null };
enum class RegionHandle : std::intptr_t { Null };
enum class PictureHandle : std::size_t {};

// Windows has these as macros with the same values, so include this header before its own.
constexpr WindowHandle HWND_TOPMOST{-1};
constexpr WindowHandle HWND_NOTOPMOST{-2};
constexpr unsigned SWP_NOSIZE = 1;
constexpr unsigned SWP_NOMOVE = 2;
constexpr int RGN_OR = 2;

struct Event {
  enum class Kind { LeftButtonDown, LeftButtonUp, CloseRequest };

  Kind kind;
  Point at{};  // In the window, for the buttons.
};

struct PlacedPicture {
  PictureHandle picture;
  Rect part;  // Of the picture.
  Point at;   // Where that part goes in the window.
};

// Texts are UTF-8. Failures are thrown, except by the five routines at the end.
class WindowSystem {
 public:
  WindowSystem() = default;
  WindowSystem(const WindowSystem&) = delete;
  WindowSystem& operator=(const WindowSystem&) = delete;
  virtual ~WindowSystem() = default;

  virtual std::string ExecutablePath() = 0;
  virtual Duration Now() = 0;  // Never goes back; its zero means nothing.
  virtual Duration SinceMidnight() = 0;
  virtual Rect PrimaryScreen() = 0;

  // The one window. It starts hidden, and has no border, no buttons and no taskbar entry.
  virtual WindowHandle Create(const std::string& caption, Rect bounds) = 0;
  virtual void Destroy() = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual Point Position() = 0;
  virtual void Move(Point position) = 0;
  // The next event, also with a timeout of zero. May come back empty-handed before the time is up.
  virtual std::optional<Event> WaitForEvent(std::chrono::milliseconds timeout) = 0;

  // The display keeps the window's pictures, so that their pixels have to reach it only once.
  virtual PictureHandle CreatePicture(int width, int height) = 0;
  // `pixels` runs row by row from the top.
  virtual void SetPixels(PictureHandle picture, Rect area, std::span<const Pixel> pixels) = 0;
  // Changes all of `area` at one stroke, to the pictures laid in order on a plain ground. The
  // window keeps the result and repaints itself from it.
  virtual void Draw(Rect area, Pixel ground, std::span<const PlacedPicture> pictures) = 0;

  // The Windows routines of these names, as far as the constants above reach.
  virtual bool SetWindowPos(WindowHandle window, WindowHandle insert_after, int x, int y, int width,
                            int height, unsigned flags) = 0;
  virtual bool SetWindowRgn(WindowHandle window, RegionHandle region, int redraw) = 0;
  virtual RegionHandle CreateRectRgn(int left, int top, int right, int bottom) = 0;
  virtual bool CombineRgn(RegionHandle destination, RegionHandle first, RegionHandle second,
                          int mode) = 0;
  virtual bool DeleteObject(RegionHandle region) = 0;
};

// Defined by the backend that the program is linked with.
std::unique_ptr<WindowSystem> Connect();
void ReportFailure(const std::string& title, const std::string& message);

}  // namespace velunar::platform
