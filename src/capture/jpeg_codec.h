#pragma once

// JPEG pictures through libjpeg(-turbo): the webcam's photo is encoded at the
// quality a caller asks (100 for WebCam_Get_Picture), and a picked file or an
// MJPEG frame is decoded into RGB. Decoding refuses what is not a JPEG and
// pictures beyond kMaxJpegPixels before allocating for them, and stops a
// progressive picture of more than kMaxJpegScans scans (each costs a pass over
// the whole picture, so a few bytes each can make hours) or one that takes
// longer than kMaxJpegDecodeTime.

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "capture/capture_facility.h"
#include "capture/frame.h"

namespace vesk::capture {

inline constexpr std::int64_t kMaxJpegPixels = 100'000'000;  // 100 megapixels
inline constexpr std::int64_t kMaxJpegFileBytes = 64 << 20;
// Encoders write about ten scans; libjpeg-turbo's own tools suggest a limit of
// a few hundred against crafted files.
inline constexpr int kMaxJpegScans = 500;
inline constexpr std::chrono::seconds kMaxJpegDecodeTime{30};

// A picture refused for one of the limits above (not for its bytes).
class JpegLimitError : public CaptureError {
 public:
  using CaptureError::CaptureError;
};

std::vector<std::uint8_t> EncodeJpeg(const Frame& frame, int quality);

// Throws CaptureError ("не JPEG", damaged) or JpegLimitError (too large, too
// many scans, too long) naming `what`.
Frame DecodeJpeg(std::span<const std::uint8_t> data, const std::string& what = "изображение");

// The scans (SOS markers) of JPEG data, counted from its marker structure
// without decoding; for data handed to another decoder.
int CountJpegScans(std::span<const std::uint8_t> data);

// Reads and decodes a JPEG file; a file larger than kMaxJpegFileBytes is refused unread.
Frame LoadJpegFile(const std::string& path);

}  // namespace vesk::capture
