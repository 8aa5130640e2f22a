// A window system that exists only in memory, with a clock that moves only while the program
// waits or draws. Tests set its inputs and read its state directly.
#pragma once

#include <deque>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/window_system.h"

namespace velunar::platform {

class FakeWindowSystem final : public WindowSystem {
 public:
  using Rows = std::vector<std::vector<Pixel>>;

  FakeWindowSystem();
  ~FakeWindowSystem() override;

  std::filesystem::path RegionFile() const { return folder / "Vesk.dat"; }

  std::string ExecutablePath() override { return folder / "Velunar"; }
  Duration Now() override { return now; }
  Duration SinceMidnight() override { return time_of_day; }
  Rect PrimaryScreen() override { return screen; }

  WindowHandle Create(const std::string& caption, Rect initial_bounds) override;
  void Destroy() override;
  void Show() override;
  void Hide() override;
  Point Position() override { return bounds.Origin(); }
  void Move(Point position) override;
  std::optional<Event> WaitForEvent(std::chrono::milliseconds timeout) override;

  PictureHandle CreatePicture(int width, int height) override;
  void SetPixels(PictureHandle picture, Rect area, std::span<const Pixel> sent) override;
  void Draw(Rect area, Pixel ground, std::span<const PlacedPicture> scene) override;

  bool SetWindowPos(WindowHandle window, WindowHandle insert_after, int x, int y, int width,
                    int height, unsigned flags) override;
  bool SetWindowRgn(WindowHandle window, RegionHandle region, int redraw) override;
  RegionHandle CreateRectRgn(int left, int top, int right, int bottom) override;
  bool CombineRgn(RegionHandle destination, RegionHandle first, RegionHandle second,
                  int mode) override;
  bool DeleteObject(RegionHandle region) override;

  // The world around the program.
  const std::filesystem::path scratch;  // New, empty, and removed afterwards.
  std::filesystem::path folder = scratch;
  Rect screen{0, 0, 1024, 768};
  Duration now = std::chrono::hours(5);
  Duration time_of_day{};
  Duration time_to_draw{};
  std::deque<Event> events;
  std::set<std::string> failing;  // Calls that fail, by name or exactly as `calls` lists them.

  // A wait ends at `horizon` at the latest. One that would go on from there sets `idle`.
  Duration horizon = now;
  bool idle = false;

  // What the program has done.
  std::vector<std::string> calls;
  std::vector<Rect> drawn;
  std::vector<Rows> pictures;
  Rows pixels;
  Rect bounds;
  bool visible = false;

 private:
  // These log a call, and fail it the way the interface says: by result or by throwing.
  bool Succeeds(const std::string& name, std::initializer_list<std::intptr_t> arguments = {});
  void MustSucceed(const std::string& name, std::initializer_list<std::intptr_t> arguments = {});

  std::intptr_t regions_made_ = 0;
};

}  // namespace velunar::platform
