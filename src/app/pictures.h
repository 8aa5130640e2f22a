// The pictures in assets/, which the build compiles into the program.
#pragma once

#include "platform/forms/bitmap.h"

namespace velunar::app {

extern const forms::Bitmap LetteredHeart;
extern const forms::Bitmap PlainHeart;
extern const forms::Bitmap RefuseGlyphLarge;
extern const forms::Bitmap RefuseGlyphSmall;
extern const forms::Bitmap AcceptGlyphLarge;
extern const forms::Bitmap AcceptGlyphSmall;

}  // namespace velunar::app
