// The backend for Linux desktops.
#include <poll.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <iterator>
#include <unordered_map>
#include <vector>

#include "platform/window_system.h"
#include "platform/x11/connection.h"
#include "platform/x11/managed_window.h"
#include "platform/x11/surface.h"

namespace velunar::platform {
namespace x11 {
namespace {

namespace chrono = std::chrono;

// The window and its surface exist only between Create and Destroy. The methods that use them
// dereference the optionals unchecked, so Create has to come first. The connection is declared
// before both and so outlives them, which matters because both are built on it.
class X11WindowSystem final : public WindowSystem {
 public:
  std::string ExecutablePath() override { return std::filesystem::read_symlink("/proc/self/exe"); }

  // A steady clock never jumps when the system time is set, so differences between two readings
  // stay meaningful.
  Duration Now() override {
    return chrono::floor<Duration>(chrono::steady_clock::now().time_since_epoch());
  }

  // Reads the local wall clock rather than counting from midnight, so on a day when the clocks
  // change it still agrees with the time shown. 14:30:05.25 gives 52,205.25 seconds.
  Duration SinceMidnight() override {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    return chrono::hours(local.tm_hour) + chrono::minutes(local.tm_min) +
           chrono::seconds(local.tm_sec) + chrono::microseconds(now.tv_nsec / 1000);
  }

  Rect PrimaryScreen() override { return connection_.PrimaryMonitor(); }

  WindowHandle Create(const std::string& caption, Rect bounds) override {
    window_.emplace(connection_, caption, bounds);
    // The surface is made for the window's id, so the window must exist by now.
    surface_.emplace(connection_, window_->Id(), bounds.Width(), bounds.Height());
    return static_cast<WindowHandle>(window_->Id());
  }

  void Destroy() override {
    // Reverse order of creation: the surface still refers to the window.
    surface_.reset();
    window_.reset();
  }

  void Show() override { window_->Show(); }
  void Hide() override { window_->Hide(); }
  Point Position() override { return window_->Position(); }
  void Move(Point position) override { window_->Move(position); }

  std::optional<Event> WaitForEvent(chrono::milliseconds timeout) override {
    // Any call may have read events into xcb's own queue, where poll would not see them.
    xcb_flush(connection_.Get());
    // Events that mean nothing to the program are dropped here, and the first that translates ends
    // the call. The rest stay queued for the next call.
    while (const auto native = Own(xcb_poll_for_event(connection_.Get()))) {
      if (const auto event = window_->Translate(*native)) {
        return event;
      }
    }
    // xcb returns null both for an empty queue and for a broken connection, so the two are told
    // apart before waiting.
    connection_.RequireAlive();
    pollfd socket{.fd = xcb_get_file_descriptor(connection_.Get()), .events = POLLIN, .revents = 0};
    // Zero means that the time ran out with nothing to read. When data does arrive, the result is
    // still empty, and the next call picks the event up.
    if (poll(&socket, 1, static_cast<int>(timeout.count())) == 0) {
      window_->StayAbove();
    }
    return std::nullopt;
  }

  PictureHandle CreatePicture(int width, int height) override {
    return surface_->CreatePicture(width, height);
  }

  void SetPixels(PictureHandle picture, Rect area, std::span<const Pixel> pixels) override {
    surface_->SetPixels(picture, area, pixels);
  }

  void Draw(Rect area, Pixel ground, std::span<const PlacedPicture> pictures) override {
    surface_->Draw(area, ground, pictures);
  }

  bool SetWindowPos(WindowHandle /*window*/, WindowHandle insert_after, int /*x*/, int /*y*/,
                    int /*width*/, int /*height*/, unsigned flags) override {
    // With both flags set, position and size are to be ignored, which is why those parameters have
    // no names. Any other combination is refused before the window is touched.
    if (flags != (SWP_NOMOVE | SWP_NOSIZE)) {
      return false;
    }
    window_->SetAboveAndActivate(insert_after == HWND_TOPMOST);
    return true;
  }

  bool SetWindowRgn(WindowHandle /*window*/, RegionHandle region, int /*redraw*/) override {
    if (region == RegionHandle::Null) {
      surface_->RemoveShape();
      return true;
    }
    // Extracting takes the region out of the map, so its handle is dead afterwards: DeleteObject
    // on it returns false. An unknown handle leaves the present shape alone.
    const auto handed_over = regions_.extract(region);
    if (handed_over) {
      surface_->SetShape(handed_over.mapped());
    }
    return !handed_over.empty();
  }

  RegionHandle CreateRectRgn(int left, int top, int right, int bottom) override {
    // Counting starts at 1, which keeps 0 free for the null handle.
    const RegionHandle region{++regions_made_};
    // Corners may come in any order: 32767, -1, -32768, 258 is stored as -32768, -1, 32767, 258.
    regions_[region] = {{std::min(left, right), std::min(top, bottom), std::max(left, right),
                         std::max(top, bottom)}};
    return region;
  }

  bool CombineRgn(RegionHandle destination, RegionHandle first, RegionHandle second,
                  int mode) override {
    // Adding one region to another is all that the program does.
    if (mode != RGN_OR || destination != first || first == second || !regions_.contains(first) ||
        !regions_.contains(second)) {
      return false;
    }
    // The list grows in place, so overlapping rectangles are kept as they are. A region added to
    // itself was refused above, since growing the vector would invalidate the range being copied.
    std::ranges::copy(regions_[second], std::back_inserter(regions_[first]));
    return true;
  }

  bool DeleteObject(RegionHandle region) override { return regions_.erase(region) != 0; }

 private:
  Connection connection_;
  std::optional<ManagedWindow> window_;
  std::optional<Surface> surface_;
  // A region is just a list of rectangles until it becomes the window's shape.
  std::unordered_map<RegionHandle, std::vector<Rect>> regions_;
  std::intptr_t regions_made_ = 0;
};

}  // namespace
}  // namespace x11

std::unique_ptr<WindowSystem> Connect() { return std::make_unique<x11::X11WindowSystem>(); }

void ReportFailure(const std::string& title, const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", title.c_str(), message.c_str());
}

}  // namespace velunar::platform
