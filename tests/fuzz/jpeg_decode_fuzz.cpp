// Arbitrary bytes as a JPEG picture (a picked file or an MJPEG frame).
// CaptureError is the only allowed failure; a decoded frame holds exactly
// width * height RGB pixels within the size limit.

#include <cstdint>
#include <cstdlib>
#include <span>

#include "capture/capture_facility.h"
#include "capture/jpeg_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vesk::capture;
  try {
    const Frame frame = DecodeJpeg(std::span(data, size), "fuzz");
    if (frame.width <= 0 || frame.height <= 0 ||
        static_cast<std::int64_t>(frame.width) * frame.height > kMaxJpegPixels ||
        frame.rgb.size() != frame.RowBytes() * static_cast<std::size_t>(frame.height))
      std::abort();
  } catch (const CaptureError&) {
  }
  return 0;
}
