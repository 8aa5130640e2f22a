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

// Pictures are sent in bands of this size. The start is slower with single rows, which take many
// writes, and with whole pictures, which take fresh memory.
constexpr int kPixelsPerBand = 12 * 1024;

// Stands in for "forever" while no timer runs.
constexpr Duration kLongestWait = std::chrono::hours(1);

Rect CentredOn(Rect screen, int width, int height) {
  const Point origin{screen.left + (screen.Width() - width) / 2,
                     screen.top + (screen.Height() - height) / 2};
  return Rect::At(origin, width, height);
}

std::vector<Pixel> PixelsOf(const Bitmap& picture, Rect area) {
  std::vector<Pixel> pixels(static_cast<std::size_t>(area.Width() * area.Height()));
  auto next = pixels.begin();
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      *next++ = picture.At(x, y);
    }
  }
  return pixels;
}

}  // namespace

Form::Form(platform::WindowSystem& system, const Layout& layout, Handler on_load)
    : system_(system),
      client_area_{0, 0, ToPixels(layout.ClientWidth), ToPixels(layout.ClientHeight)},
      picture_(&layout.Picture),
      on_load_(std::move(on_load)),
      stale_area_(client_area_) {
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
  // The hidden pictures too. Sent later, over a slow link, they would hold up a click.
  for (const PictureControl* control : pictures_) {
    SendOnce(control->Picture());
  }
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

  // Input and timers each get a turn every time, so that neither can crowd out the other.
  // The wait is rounded up, or the last fraction of a millisecond would be spent spinning.
  const auto wait = std::chrono::ceil<std::chrono::milliseconds>(UntilNextTick());
  if (const auto event = Window().WaitForEvent(wait)) {
    Dispatch(*event);
  }
  if (Loaded()) {
    TickOneTimer();
  }
}

Duration Form::UntilNextTick() const {
  const Duration now = system_.Now();
  Duration next = now + kLongestWait;
  for (const Timer* timer : timers_) {
    next = std::clamp(timer->Due(), now, next);
  }
  return next - now;
}

void Form::TickOneTimer() {
  const Duration now = system_.Now();
  const auto first = std::ranges::min_element(timers_, {}, &Timer::Due);
  if (first != timers_.end() && (*first)->Due() <= now) {
    (*first)->Tick(now);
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
  stale_area_ = stale_area_.JoinedWith(area.ClippedTo(client_area_));
}

void Form::Paint() {
  if (stale_area_.Empty()) {
    return;
  }
  const Rect area = std::exchange(stale_area_, {});
  std::vector<platform::PlacedPicture> scene;
  const auto place = [&](const Bitmap& picture, Point origin) {
    const Rect seen = Rect::At(origin, picture.Width(), picture.Height()).ClippedTo(area);
    if (!seen.Empty()) {
      const Point within{seen.left - origin.x, seen.top - origin.y};
      scene.push_back(
          {SendOnce(picture), Rect::At(within, seen.Width(), seen.Height()), seen.Origin()});
    }
  };

  place(*picture_, {0, 0});
  for (const PictureControl* control : pictures_) {
    if (control->Visible()) {
      place(control->Picture(), control->Bounds().Origin());
    }
  }
  Window().Draw(area, kBackground, scene);
}

platform::PictureHandle Form::SendOnce(const Bitmap& picture) {
  if (const auto sent = sent_pictures_.find(&picture); sent != sent_pictures_.end()) {
    return sent->second;
  }
  const platform::PictureHandle handle = Window().CreatePicture(picture.Width(), picture.Height());
  const int rows = std::max(1, kPixelsPerBand / picture.Width());
  for (int top = 0; top < picture.Height(); top += rows) {
    const Rect band{0, top, picture.Width(), std::min(top + rows, picture.Height())};
    Window().SetPixels(handle, band, PixelsOf(picture, band));
  }
  return sent_pictures_[&picture] = handle;
}

}  // namespace velunar::forms
