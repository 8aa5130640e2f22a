// The program's one window: a heart that asks a question and will not take no for an answer.
#pragma once

#include <cstdint>

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/window_system.h"

namespace velunar::app {

constexpr const char* kTitle = "Velunar";

// Any value but zero counts as true. The two named values are each other's bitwise complement.
using Boolean = std::int16_t;
constexpr Boolean kFalse = 0;
constexpr Boolean kTrue = -1;

// Shares the draws, from 0 up to 1, equally among the whole numbers from 1 to 10.
std::uint8_t OneToTen(float draw);

class Form1 : public forms::Form {
 public:
  explicit Form1(platform::WindowSystem& system);

  void SetAlwaysOnTop(Boolean on_top);
  Boolean AlwaysOnTop() const { return OnTopState; }

 private:
  void Refuse();
  void Accept();
  void CountDown();
  void StartUp();
  void Pulse();
  void Drift();

  forms::Timer Timer3;           // Drives the drift.
  forms::Timer Timer2;           // Drives the pulse.
  forms::Timer Timer1;           // Counts the seconds in hiding.
  forms::PictureControl Image7;  // Holds the heart without its question.
  forms::PictureControl Image6;  // These four stay hidden and hold the buttons' pictures.
  forms::PictureControl Image5;
  forms::PictureControl Image4;
  forms::PictureControl Image3;
  forms::PictureControl Image2;  // The accept button.
  forms::PictureControl Image1;  // The refuse button.

  std::uint8_t HiddenTicks = 0;
  Boolean PulsePhase = kFalse;
  std::uint8_t ReturnAfter = 0;
  forms::Twips DriftTop = 0;
  forms::Twips DriftLeft = 0;
  Boolean OnTopState = kFalse;  // What was last asked for, whether or not it came about.
};

}  // namespace velunar::app
