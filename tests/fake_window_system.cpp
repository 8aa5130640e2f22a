/*
 * Plays the window system in memory and keeps a record for the tests. Window and region calls pass
 * through Succeeds, which logs them as text and decides whether they fail; waiting, pictures and
 * drawing are not logged. Create sizes the window's pixels, CreatePicture and SetPixels fill the
 * pictures, and Draw copies from these to the window. Regions are mere numbers, with no outline
 * behind them.
 */
#include "fake_window_system.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace velunar::platform {
namespace {

constexpr WindowHandle kWindow{77};

std::filesystem::path NewFolder() {
  // mkdtemp overwrites the six X's in this very buffer, so afterwards the string holds the real
  // name.
  std::string name = std::filesystem::temp_directory_path() / "velunar-XXXXXX";
  if (mkdtemp(name.data()) == nullptr) {
    throw std::runtime_error("Cannot create " + name);
  }
  return name;
}

std::intptr_t Number(auto handle) { return static_cast<std::intptr_t>(handle); }

FakeWindowSystem::Rows Blank(int width, int height) {
  return {static_cast<std::size_t>(height), std::vector<Pixel>(static_cast<std::size_t>(width))};
}

// A negative index turns into a huge one, so at() throws for it as for any other index out of
// range.
auto& At(auto& items, auto index) { return items.at(static_cast<std::size_t>(index)); }

}  // namespace

FakeWindowSystem::FakeWindowSystem() : scratch(NewFolder()) {}

FakeWindowSystem::~FakeWindowSystem() {
  std::error_code ignored;
  // With an error code the removal reports trouble instead of throwing, which a destructor must
  // not do.
  std::filesystem::remove_all(scratch, ignored);
}

bool FakeWindowSystem::Succeeds(const std::string& name,
                                std::initializer_list<std::intptr_t> arguments) {
  std::string call = name;
  for (const std::intptr_t argument : arguments) {
    call += " " + std::to_string(argument);
  }
  // Logged before the outcome is decided, so failed calls appear too. "CreateRectRgn" in `failing`
  // fails every such call, "CreateRectRgn 0 0 0 0" only those with these arguments.
  calls.push_back(call);
  return !failing.contains(name) && !failing.contains(call);
}

void FakeWindowSystem::MustSucceed(const std::string& name,
                                   std::initializer_list<std::intptr_t> arguments) {
  if (!Succeeds(name, arguments)) {
    throw std::runtime_error(name + " failed");
  }
}

WindowHandle FakeWindowSystem::Create(const std::string& caption, Rect initial_bounds) {
  // The caption is part of the name here, so only "Create Velunar" in full makes this fail, not
  // "Create".
  MustSucceed("Create " + caption);
  bounds = initial_bounds;
  pixels = Blank(bounds.Width(), bounds.Height());
  return kWindow;
}

void FakeWindowSystem::Destroy() {
  MustSucceed("Destroy");
  visible = false;
}

void FakeWindowSystem::Show() {
  MustSucceed("Show");
  visible = true;
}

void FakeWindowSystem::Hide() {
  MustSucceed("Hide");
  visible = false;
}

void FakeWindowSystem::Move(Point position) {
  MustSucceed("Move", {position.x, position.y});
  bounds = Rect::At(position, bounds.Width(), bounds.Height());
}

std::optional<Event> FakeWindowSystem::WaitForEvent(std::chrono::milliseconds timeout) {
  if (!events.empty()) {
    const Event event = events.front();
    events.pop_front();
    return event;
  }
  // Only a wait that starts at the horizon and asks for more time counts as idle. A timeout of
  // zero does not, as something is still due.
  idle = now >= horizon && timeout.count() > 0;
  // The inner bound stops the clock at the horizon; the outer one keeps it from running backwards
  // when drawing has already carried it past.
  now = std::max(now, std::min(now + timeout, horizon));
  return std::nullopt;
}

PictureHandle FakeWindowSystem::CreatePicture(int width, int height) {
  pictures.push_back(Blank(width, height));
  return PictureHandle{pictures.size() - 1};
}

void FakeWindowSystem::SetPixels(PictureHandle picture, Rect area, std::span<const Pixel> sent) {
  for (int y = area.top; y < area.bottom; ++y) {
    // `sent` holds just the area's rows, packed without gaps: in an area 3 wide, the third row
    // starts at 6.
    std::copy_n(sent.begin() + std::ptrdiff_t{y - area.top} * area.Width(), area.Width(),
                At(At(pictures, picture), y).begin() + area.left);
  }
}

void FakeWindowSystem::Draw(Rect area, Pixel ground, std::span<const PlacedPicture> scene) {
  drawn.push_back(area);
  now += time_to_draw;
  for (int y = area.top; y < area.bottom; ++y) {
    std::fill_n(At(pixels, y).begin() + area.left, area.Width(), ground);
  }
  // Pictures go over the ground in the order given, so later ones cover earlier ones. Nothing is
  // clipped, so each part must fit both its picture and the window.
  for (const auto& [picture, part, at] : scene) {
    for (int row = 0; row < part.Height(); ++row) {
      std::copy_n(At(At(pictures, picture), part.top + row).begin() + part.left, part.Width(),
                  At(pixels, at.y + row).begin() + at.x);
    }
  }
}

bool FakeWindowSystem::SetWindowPos(WindowHandle window, WindowHandle insert_after, int x, int y,
                                    int width, int height, unsigned flags) {
  return Succeeds("SetWindowPos",
                  {Number(window), Number(insert_after), x, y, width, height, flags});
}

bool FakeWindowSystem::SetWindowRgn(WindowHandle window, RegionHandle region, int redraw) {
  return Succeeds("SetWindowRgn", {Number(window), Number(region), redraw});
}

RegionHandle FakeWindowSystem::CreateRectRgn(int left, int top, int right, int bottom) {
  // A failed call uses up no number, so handles count only the regions made.
  return Succeeds("CreateRectRgn", {left, top, right, bottom}) ? RegionHandle{++regions_made_}
                                                               : RegionHandle::Null;
}

bool FakeWindowSystem::CombineRgn(RegionHandle destination, RegionHandle first, RegionHandle second,
                                  int mode) {
  return Succeeds("CombineRgn", {Number(destination), Number(first), Number(second), mode});
}

bool FakeWindowSystem::DeleteObject(RegionHandle region) {
  return Succeeds("DeleteObject", {Number(region)});
}

}  // namespace velunar::platform
