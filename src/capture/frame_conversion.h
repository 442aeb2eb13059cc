#pragma once

// Conversion of what capture devices deliver into RGB frames.

#include <cstdint>
#include <span>

#include "capture/frame.h"

namespace vesk::capture {

// YUYV 4:2:2 (two pixels in four bytes, BT.601 limited range) to RGB.
// CaptureError when `data` is shorter than the image needs.
void YuyvToRgb(std::span<const std::uint8_t> data, int width, int height, Frame& out);

}  // namespace vesk::capture
