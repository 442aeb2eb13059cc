#pragma once

// A progressive JPEG made of `scans` DC scans of its first component whose
// coded data is empty (libjpeg reads each as zeros with a warning): some ten
// bytes a scan, and every scan a pass over the whole picture. One component is
// grey, four are CMYK (which libjpeg does not turn into RGB).

#include <cstdint>
#include <vector>

namespace vesk::test {

std::vector<std::uint8_t> ProgressiveJpegOfEmptyScans(int width, int height, int scans, int components = 1);

}  // namespace vesk::test
