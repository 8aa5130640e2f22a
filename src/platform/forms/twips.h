// Forms and controls are measured in twips, windows in pixels.
#pragma once

#include <cmath>

#include "platform/forms/failure.h"

namespace velunar::forms {

using Twips = float;

constexpr Twips kTwipsPerPixel = 15;

inline int ToPixels(Twips twips) { return Narrow<int>(std::round(twips / kTwipsPerPixel)); }

inline Twips ToTwips(int pixels) { return static_cast<Twips>(pixels) * kTwipsPerPixel; }

}  // namespace velunar::forms
