#include "platform/forms/form.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <utility>

#include "platform/forms/failure.h"

namespace velunar::forms {
namespace {

using platform::Duration;
using platform::Event;
using platform::Pixel;

// Shows wherever neither a picture nor the window's region hides it.
constexpr Pixel kBackground = 0xFFFFFF;

// Painting in bands reuses a little memory. Obtaining enough for the whole window at once takes
// longer than all the rest of the painting.
constexpr int kPixelsPerBand = 16 * 1024;

// Stands in for "forever" while no timer runs.
constexpr Duration kLongestWait = std::chrono::hours(1);

Rect CentredOn(Rect screen, int width, int height) {
  const Point origin{screen.left + (screen.Width() - width) / 2,
                     screen.top + (screen.Height() - height) / 2};
  return Rect::At(origin, width, height);
}

}  // namespace

Form::Form(platform::WindowSystem& system, const Layout& layout, Handler on_load)
    : system_(system),
      client_area_{0, 0, ToPixels(layout.ClientWidth), ToPixels(layout.ClientHeight)},
      picture_(&layout.Picture),
      on_load_(std::move(on_load)),
      stale_areas_{client_area_} {
  if (layout.MaxButton || layout.MinButton || layout.ShowInTaskbar) {
    throw Failure("A form can have neither window buttons nor a taskbar entry");
  }
  const Rect bounds =
      CentredOn(system_.PrimaryScreen(), client_area_.Width(), client_area_.Height());
  window_ = system_.Create(layout.Caption, bounds);
}

float Form::TimeOfDay() const {
  return std::chrono::duration<float>(system_.SinceMidnight()).count();
}

void Form::RequireLoaded() const {
  if (!Loaded()) {
    throw Failure("The window has been unloaded");
  }
}

platform::WindowSystem& Form::Window() const {
  RequireLoaded();
  return system_;
}

platform::WindowHandle Form::hWnd() const {
  RequireLoaded();
  return window_;
}

void Form::Show() {
  Paint();  // First, so that the window never appears blank or out of date.
  Window().Show();
  visible_ = true;
}

void Form::Hide() {
  Window().Hide();
  visible_ = false;
  pressed_ = nullptr;
}

void Form::Unload() {
  Window().Destroy();
  window_ = platform::WindowHandle::Null;
  visible_ = false;
}

void Form::SetPicture(const Bitmap& picture) {
  picture_ = &picture;
  Invalidate(client_area_);
}

void Form::HandleNextEvent() {
  // Painting between handlers makes all the changes of one handler appear together.
  if (visible_) {
    Paint();
  }

  const Duration now = system_.Now();
  const auto timer = std::ranges::min_element(timers_, {}, &Timer::Due);
  const Duration due = timer == timers_.end() ? Duration::max() : (*timer)->Due();
  if (due <= now) {
    (*timer)->Tick(now);
    return;
  }

  // Rounded up, or the last fraction of a millisecond would be spent spinning.
  const auto wait = std::chrono::ceil<std::chrono::milliseconds>(std::min(due - now, kLongestWait));
  if (const auto event = Window().WaitForEvent(wait)) {
    Dispatch(*event);
  }
}

void Form::Dispatch(const Event& event) {
  switch (event.kind) {
    case Event::Kind::LeftButtonDown:
      pressed_ = ControlAt(event.at);
      break;
    case Event::Kind::LeftButtonUp: {
      const PictureControl* pressed = std::exchange(pressed_, nullptr);
      if (pressed != nullptr && pressed == ControlAt(event.at)) {
        pressed->Click();
      }
      break;
    }
    case Event::Kind::CloseRequest:
      Unload();
      break;
  }
}

const PictureControl* Form::ControlAt(Point point) const {
  // The second half of a double click can still be on its way when the window hides.
  if (!visible_) {
    return nullptr;
  }
  const auto control = std::ranges::find_if(pictures_, [&](const PictureControl* candidate) {
    return candidate->Visible() && candidate->Bounds().Contains(point);
  });
  return control == pictures_.end() ? nullptr : *control;
}

void Form::Invalidate(Rect area) {
  area = area.ClippedTo(client_area_);
  const auto covers_area = [&](Rect stale) { return area.ClippedTo(stale) == area; };
  if (!area.Empty() && std::ranges::none_of(stale_areas_, covers_area)) {
    stale_areas_.push_back(area);
  }
}

void Form::Paint() {
  for (const Rect area : stale_areas_) {
    const int rows = std::max(1, kPixelsPerBand / area.Width());
    for (int top = area.top; top < area.bottom; top += rows) {
      const Rect band = Rect::At({area.left, top}, area.Width(), rows).ClippedTo(area);
      Window().Draw(band, Compose(band));
    }
  }
  stale_areas_.clear();
}

std::vector<Pixel> Form::Compose(Rect area) const {
  std::vector pixels(static_cast<std::size_t>(area.Width() * area.Height()), kBackground);
  const auto draw = [&](const Bitmap& picture, Point origin) {
    const Rect part = Rect::At(origin, picture.Width(), picture.Height()).ClippedTo(area);
    for (int y = part.top; y < part.bottom; ++y) {
      const auto row = pixels.begin() + std::ptrdiff_t{y - area.top} * area.Width();
      for (int x = part.left; x < part.right; ++x) {
        row[x - area.left] = picture.At(x - origin.x, y - origin.y);
      }
    }
  };

  draw(*picture_, {0, 0});
  for (const PictureControl* control : pictures_) {
    if (control->Visible()) {
      draw(control->Picture(), control->Bounds().Origin());
    }
  }
  return pixels;
}

}  // namespace velunar::forms
