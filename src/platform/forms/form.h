// A form is a window with controls. It draws them, turns mouse buttons into clicks and the clock
// into ticks, and runs the message loop.
#pragma once

#include <map>
#include <vector>

#include "platform/forms/bitmap.h"
#include "platform/forms/controls.h"
#include "platform/forms/twips.h"
#include "platform/window_system.h"

namespace velunar::forms {

class Form {
 public:
  // There is one kind of form: borderless and centred.
  enum class Border { None = 0 };
  enum class Placement { CentredOnScreen = 2 };

  struct Layout {
    const char* Caption;
    const Bitmap& Picture;
    Border BorderStyle;
    bool MaxButton;
    bool MinButton;
    Twips ClientWidth;
    Twips ClientHeight;
    bool ShowInTaskbar;
    Placement StartUpPosition;
  };

  Form(platform::WindowSystem& system, const Layout& layout, Handler on_load);
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  // A form's life: Load once, then HandleNextEvent for as long as it is Loaded.
  void Load() { on_load_(); }
  bool Loaded() const { return window_ != platform::WindowHandle::Null; }
  void HandleNextEvent();

 protected:
  platform::WindowSystem& System() const { return system_; }
  float TimeOfDay() const;  // In seconds.

  platform::WindowHandle hWnd() const;
  void Show();
  void Hide();
  void Unload();
  void SetPicture(const Bitmap& picture);

  Twips Left() const { return ToTwips(Window().Position().x); }
  Twips Top() const { return ToTwips(Window().Position().y); }
  void SetLeft(Twips left) { Window().Move({ToPixels(left), Window().Position().y}); }
  void SetTop(Twips top) { Window().Move({Window().Position().x, ToPixels(top)}); }

 private:
  friend class PictureControl;
  friend class Timer;

  void RequireLoaded() const;
  // The window system, for the calls that need the window to exist.
  platform::WindowSystem& Window() const;

  platform::Duration UntilNextTick() const;
  void TickOneTimer();
  void Dispatch(const platform::Event& event);
  const PictureControl* ControlAt(Point point) const;

  void Invalidate(Rect area);
  void Paint();
  platform::PictureHandle SendOnce(const Bitmap& picture);

  platform::WindowSystem& system_;
  Rect client_area_;
  const Bitmap* picture_;
  Handler on_load_;
  std::vector<const PictureControl*> pictures_;
  std::vector<Timer*> timers_;

  platform::WindowHandle window_ = platform::WindowHandle::Null;
  bool visible_ = false;
  const PictureControl* pressed_ = nullptr;
  Rect stale_area_;  // Just one, so that everything that has changed appears together.
  std::map<const Bitmap*, platform::PictureHandle> sent_pictures_;
};

}  // namespace velunar::forms
