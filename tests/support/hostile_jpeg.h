#pragma once

// A progressive grey JPEG made of `scans` DC scans whose coded data is empty
// (libjpeg reads each as zeros with a warning): some twenty bytes a scan, and
// every scan a pass over the whole picture.

#include <cstdint>
#include <vector>

namespace vesk::test {

std::vector<std::uint8_t> ProgressiveJpegOfEmptyScans(int width, int height, int scans);

}  // namespace vesk::test
