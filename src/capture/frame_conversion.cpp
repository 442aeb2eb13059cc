/*
 * Converts packed YUYV bytes into the Frame RGB layout. Each four input bytes hold two luma
 * samples that share one U and one V sample. They become six output bytes through integer BT.601
 * arithmetic clamped to 0..255.
 */
#include "capture/frame_conversion.h"

#include <algorithm>
#include <string>

#include "capture/capture_facility.h"

namespace vesk::capture {

namespace {

std::uint8_t Clamp(int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); }

// BT.601 limited range in fixed point (coefficients scaled by 256).
void PutPixel(std::uint8_t* out, int y, int u, int v) {
  // Adding 128 rounds the later shift by 8. For example, y=235 with u=v=0 gives
  // c=298*219+128=65390, and 65390>>8=255 on every channel; y=16 gives 128>>8=0.
  const int c = 298 * (y - 16) + 128;
  out[0] = Clamp((c + 409 * v) >> 8);
  out[1] = Clamp((c - 100 * u - 208 * v) >> 8);
  out[2] = Clamp((c + 516 * u) >> 8);
}

}  // namespace

void YuyvToRgb(std::span<const std::uint8_t> data, int width, int height, Frame& out) {
  const std::size_t need = static_cast<std::size_t>(width) * height * 2;
  // An odd width is refused because the bytes carry pixel pairs. Data longer than needed is
  // accepted, and its tail is ignored because the loop stops at `need`.
  if (width <= 0 || height <= 0 || width % 2 != 0 || data.size() < need)
    throw CaptureError("кадр YUYV " + std::to_string(width) + "x" + std::to_string(height) +
                       " неполон: " + std::to_string(data.size()) + " байт");
  out.width = width;
  out.height = height;
  out.rgb.resize(static_cast<std::size_t>(width) * height * 3);
  const std::uint8_t* in = data.data();
  std::uint8_t* px = out.rgb.data();
  // Each step reads one Y0 U Y1 V group and writes two RGB pixels, so `px` advances six bytes per
  // four input bytes.
  for (std::size_t i = 0; i < need; i += 4, px += 6) {
    const int u = in[i + 1] - 128;
    const int v = in[i + 3] - 128;
    PutPixel(px, in[i], u, v);
    PutPixel(px + 3, in[i + 2], u, v);
  }
}

}  // namespace vesk::capture
