#pragma once

// A picture in memory: 8-bit RGB, rows top to bottom without padding.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vesk::capture {

struct FrameSize {
  int width = 0;
  int height = 0;
};

struct Frame {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // width * height * 3 bytes

  bool Empty() const { return width <= 0 || height <= 0; }
  std::size_t RowBytes() const { return static_cast<std::size_t>(width) * 3; }
};

}  // namespace vesk::capture
