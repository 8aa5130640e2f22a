#include "app/form1.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <functional>

#include "app/pictures.h"
#include "platform/forms/failure.h"
#include "platform/forms/random.h"
#include "platform/forms/record_file.h"
#include "region/region_file.h"

namespace velunar::app {

using namespace std::chrono_literals;
using forms::Checked;
using forms::Narrow;

namespace {

const forms::Form::Layout kLayout{
    .Caption = kTitle,
    .Picture = LetteredHeart,
    .BorderStyle = forms::Form::Border::None,
    .MaxButton = false,
    .MinButton = false,
    .ClientWidth = 6915,
    .ClientHeight = 6810,
    .ShowInTaskbar = false,
    .StartUpPosition = forms::Form::Placement::CentredOnScreen,
};

// The drift lasts while the window's corner is within these bounds, whatever the screen's size.
constexpr forms::Twips kLastLeft = 6000;
constexpr forms::Twips kLastTop = 4000;

}  // namespace

std::uint8_t OneToTen(float draw) {
  // In single precision, ten times a draw just short of 0.7 would round up to 7.
  const double tenfold = Checked(static_cast<double>(draw) * 10);
  return Narrow<std::uint8_t>(std::floor(tenfold) + 1);
}

// clang-format off
Form1::Form1(platform::WindowSystem& system)
    : Form(system, kLayout, [this] { StartUp(); }),
      Timer3(*this, {.Interval =  200ms, .Enabled = false}, [this] { Drift(); }),
      Timer2(*this, {.Interval =  200ms, .Enabled = true},  [this] { Pulse(); }),
      Timer1(*this, {.Interval = 1000ms, .Enabled = false}, [this] { CountDown(); }),
      //             Left   Top Width Height Visible Picture
      Image7(*this, {4860,   45, 4800, 4800, true,  PlainHeart}),
      Image6(*this, {2925, 4905, 1620, 1500, false, AcceptGlyphSmall}),
      Image5(*this, {1260, 4905, 1620, 1500, false, AcceptGlyphLarge}),
      Image4(*this, {  90, 5760, 1110,  870, false, RefuseGlyphSmall}),
      Image3(*this, {  90, 4905, 1110,  870, false, RefuseGlyphLarge}),
      Image2(*this, {1980, 1845, 1620, 1500, true,  AcceptGlyphLarge}, [this] { Accept(); }),
      Image1(*this, {1890,  765, 1110,  870, true,  RefuseGlyphLarge}, [this] { Refuse(); }) {}
// clang-format on

void Form1::SetAlwaysOnTop(Boolean on_top) {
  // No flag forbids it, so this activates the window too.
  const auto insert_after = on_top != kFalse ? platform::HWND_TOPMOST : platform::HWND_NOTOPMOST;
  System().SetWindowPos(hWnd(), insert_after, 0, 0, 0, 0,
                        platform::SWP_NOMOVE | platform::SWP_NOSIZE);
  OnTopState = on_top;
}

void Form1::StartUp() {
  Show();
  const auto path = forms::ProgramFolder(System()) + "\\Vesk.dat";
  const auto outline = region::ReadRegionFile(System(), path);
  System().SetWindowRgn(hWnd(), outline, kTrue);  // The window system owns it from here on.
  SetAlwaysOnTop(kTrue);
}

void Form1::Pulse() {
  if (PulsePhase == kFalse) {
    Image1.SetPicture(Image3.Picture());
    Image2.SetPicture(Image6.Picture());
  } else {
    Image1.SetPicture(Image4.Picture());
    Image2.SetPicture(Image5.Picture());
  }
  PulsePhase = static_cast<Boolean>(~PulsePhase);
}

void Form1::Refuse() {
  forms::Random random;
  random.SeedRandom(TimeOfDay());
  ReturnAfter = OneToTen(random.NextRandom());
  Hide();
  Timer1.SetEnabled(true);
}

void Form1::CountDown() {
  HiddenTicks = Narrow<std::uint8_t>(HiddenTicks + 1);
  if (HiddenTicks > ReturnAfter) {
    Show();
    SetAlwaysOnTop(kTrue);
    HiddenTicks = 0;
    Timer1.SetEnabled(false);
  }
}

void Form1::Accept() {
  SetPicture(Image7.Picture());
  Image2.SetVisible(false);
  Image1.SetVisible(false);
  DriftTop = 200;
  DriftLeft = 300;
  Timer3.SetEnabled(true);
}

void Form1::Drift() {
  SetTop(Checked(Top() + DriftTop));
  SetLeft(Checked(Left() + DriftLeft));
  // The window is asked again, because it lands on whole pixels and not on the sums.
  const std::array within{Left() >= 0, Left() <= kLastLeft, Top() >= 0, Top() <= kLastTop};
  if (!std::ranges::all_of(within, std::identity())) {
    Unload();
  }
}

}  // namespace velunar::app
