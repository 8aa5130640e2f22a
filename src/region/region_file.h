// The region file lists the rectangles that make up the window's outline.
#pragma once

#include <string>

#include "platform/window_system.h"

namespace velunar::region {

// The union of the file's rectangles, which the caller then owns; null if none could be made.
platform::RegionHandle ReadRegionFile(platform::WindowSystem& system, const std::string& path);

}  // namespace velunar::region
