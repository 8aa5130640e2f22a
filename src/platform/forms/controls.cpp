#include "platform/forms/controls.h"

#include <utility>

#include "platform/forms/form.h"

namespace velunar::forms {

PictureControl::PictureControl(Form& form, const Layout& layout, Handler on_click)
    : form_(form),
      bounds_(Rect::At({ToPixels(layout.Left), ToPixels(layout.Top)}, ToPixels(layout.Width),
                       ToPixels(layout.Height))),
      visible_(layout.Visible),
      picture_(&layout.Picture),
      on_click_(std::move(on_click)) {
  form_.pictures_.push_back(this);
}

void PictureControl::SetPicture(const Bitmap& picture) {
  picture_ = &picture;
  if (visible_) {
    form_.Invalidate(bounds_);
  }
}

void PictureControl::SetVisible(bool visible) {
  visible_ = visible;
  form_.Invalidate(bounds_);
}

void PictureControl::Click() const {
  if (on_click_) {
    on_click_();
  }
}

Timer::Timer(Form& form, const Layout& layout, Handler on_timer)
    : form_(form), interval_(layout.Interval), on_timer_(std::move(on_timer)) {
  form_.timers_.push_back(this);
  SetEnabled(layout.Enabled);
}

void Timer::SetEnabled(bool enabled) { due_ = enabled ? form_.System().Now() + interval_ : kNever; }

void Timer::Tick(platform::Duration now) {
  // A tick that is a little late keeps the beat, so that delays do not add up. One that is very
  // late starts a new beat, so that no tick follows on its heels.
  const bool keeps_beat = now - due_ < interval_ / 2;
  due_ = (keeps_beat ? due_ : now) + interval_;
  on_timer_();
}

}  // namespace velunar::forms
