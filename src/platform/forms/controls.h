// The two kinds of control. A control is a member of its form and joins it when constructed.
#pragma once

#include <functional>

#include "platform/forms/bitmap.h"
#include "platform/forms/twips.h"
#include "platform/window_system.h"

namespace velunar::forms {

class Form;

using Handler = std::function<void()>;

class PictureControl {
 public:
  struct Layout {
    Twips Left;
    Twips Top;
    Twips Width;
    Twips Height;
    bool Visible;
    const Bitmap& Picture;
  };

  PictureControl(Form& form, const Layout& layout, Handler on_click = nullptr);
  PictureControl(const PictureControl&) = delete;
  PictureControl& operator=(const PictureControl&) = delete;

  Rect Bounds() const { return bounds_; }
  const Bitmap& Picture() const { return *picture_; }
  void SetPicture(const Bitmap& picture);
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);

  void Click() const;

 private:
  Form& form_;
  Rect bounds_;
  bool visible_;
  const Bitmap* picture_;
  Handler on_click_;
};

class Timer {
 public:
  struct Layout {
    platform::Duration Interval;
    bool Enabled;
  };

  Timer(Form& form, const Layout& layout, Handler on_timer);
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  void SetEnabled(bool enabled);

  // When the next tick is due; never, while the timer is disabled.
  platform::Duration Due() const { return due_; }
  void Tick(platform::Duration now);

 private:
  static constexpr platform::Duration kNever = platform::Duration::max();

  Form& form_;
  platform::Duration interval_;
  platform::Duration due_ = kNever;
  Handler on_timer_;
};

}  // namespace velunar::forms
