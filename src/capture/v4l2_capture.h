#pragma once

// Capture devices through Video4Linux2 (libv4l2): the /dev/video* nodes that
// can capture, up to ten, streaming through memory-mapped buffers. MJPEG
// frames are decoded and YUYV frames converted to RGB. The video format block
// is the device's struct v4l2_pix_format as VIDIOC_G_FMT reports it (width,
// height, pixel format and the rest of its 48 bytes).

#include <memory>

#include "capture/capture_facility.h"

namespace vesk::capture {

std::unique_ptr<CaptureFacility> MakeV4l2Facility();

}  // namespace vesk::capture
