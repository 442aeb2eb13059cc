#pragma once

// JPEG pictures through libjpeg(-turbo): the webcam's photo is encoded at the
// quality a caller asks (100 for WebCam_Get_Picture), and a picked file or an
// MJPEG frame is decoded into RGB. Decoding refuses what is not a JPEG and
// pictures beyond kMaxJpegPixels before allocating for them.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "capture/frame.h"

namespace vesk::capture {

inline constexpr std::int64_t kMaxJpegPixels = 100'000'000;  // 100 megapixels
inline constexpr std::int64_t kMaxJpegFileBytes = 64 << 20;

std::vector<std::uint8_t> EncodeJpeg(const Frame& frame, int quality);

// Throws CaptureError ("не JPEG", too large, damaged) naming `what`.
Frame DecodeJpeg(std::span<const std::uint8_t> data, const std::string& what = "изображение");

// Reads and decodes a JPEG file; a file larger than kMaxJpegFileBytes is refused unread.
Frame LoadJpegFile(const std::string& path);

}  // namespace vesk::capture
