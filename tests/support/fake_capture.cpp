/*
 * Imitates camera hardware for tests. FakeFacility lists the cameras a test added and, on each
 * connect, builds a FakeDevice that holds a copy of one camera and a reference back to the
 * facility. The device keeps its current format as a v4l2_pix_format, passes it out and takes it
 * in as raw bytes, and sizes every frame it yields to that format. Every block a device is offered
 * is logged in the facility, so the facility must outlive its devices. ScopedFacility installs a
 * facility for a scope.
 */
#include "support/fake_capture.h"

#include <linux/videodev2.h>

#include <cstring>

namespace vesk::test {

using vesk::capture::CaptureError;
using vesk::capture::FormatChoice;
using vesk::capture::Frame;
using vesk::capture::FrameSize;

// Eight colour bars split the width: column x takes bar x*8/width, so at width 640 column 639
// lands in bar 7, black. An 8-column grey (128) stripe starts at (n*8) % width. For n = 3 it
// covers columns 24 to 31, and it wraps back to the left edge once n*8 reaches the width.
Frame PatternFrame(int width, int height, int n) {
  static constexpr std::uint8_t kBars[8][3] = {{255, 255, 255}, {255, 255, 0}, {0, 255, 255}, {0, 255, 0},
                                               {255, 0, 255},   {255, 0, 0},   {0, 0, 255},   {0, 0, 0}};
  Frame f;
  f.width = width;
  f.height = height;
  f.rgb.resize(f.RowBytes() * static_cast<std::size_t>(height));
  // The width check keeps the modulo off zero; with no width the loops draw nothing.
  const int moving = width > 0 ? (n * 8) % width : 0;
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = f.rgb.data() + f.RowBytes() * static_cast<std::size_t>(y);
    for (int x = 0; x < width; ++x) {
      const auto* c = kBars[(x * 8) / width];
      const bool bar = x >= moving && x < moving + 8;
      for (int k = 0; k < 3; ++k) row[x * 3 + k] = bar ? 128 : c[k];
    }
  }
  return f;
}

class FakeDevice : public vesk::capture::CaptureDevice {
 public:
  FakeDevice(FakeFacility& facility, const FakeCamera& camera) : facility_(facility), camera_(camera) {
    pix_.width = static_cast<std::uint32_t>(camera.width);
    pix_.height = static_cast<std::uint32_t>(camera.height);
    pix_.pixelformat = V4L2_PIX_FMT_YUYV;
    pix_.field = V4L2_FIELD_NONE;
    pix_.bytesperline = pix_.width * 2;
    pix_.sizeimage = pix_.bytesperline * pix_.height;
  }

  bool CaptureInitialized() const override { return camera_.initialized; }
  FrameSize ImageSize() const override { return {static_cast<int>(pix_.width), static_cast<int>(pix_.height)}; }

  std::vector<std::uint8_t> VideoFormat() const override {
    const auto* b = reinterpret_cast<const std::uint8_t*>(&pix_);
    return {b, b + sizeof pix_};
  }

  // Logs the block before any check, so FormatsSet also shows rejected blocks. A block is taken
  // only if it is exactly one v4l2_pix_format whose width, height and pixel format match an entry
  // of Formats(). The line length and image size are then recomputed at two bytes a pixel,
  // whatever the pixel format.
  bool SetVideoFormat(std::span<const std::uint8_t> block) override {
    facility_.formats_set_.emplace_back(block.begin(), block.end());
    if (block.size() != sizeof pix_) return false;
    v4l2_pix_format wanted;
    std::memcpy(&wanted, block.data(), sizeof wanted);
    for (const FormatChoice& f : Formats()) {
      if (f.width == static_cast<int>(wanted.width) && f.height == static_cast<int>(wanted.height) &&
          f.pixelFormat == wanted.pixelformat) {
        pix_ = wanted;
        pix_.bytesperline = pix_.width * 2;
        pix_.sizeimage = pix_.bytesperline * pix_.height;
        return true;
      }
    }
    return false;
  }

  std::vector<std::uint8_t> FormatBlock(const FormatChoice& choice) const override {
    v4l2_pix_format pix = pix_;
    pix.width = static_cast<std::uint32_t>(choice.width);
    pix.height = static_cast<std::uint32_t>(choice.height);
    pix.pixelformat = choice.pixelFormat;
    const auto* b = reinterpret_cast<const std::uint8_t*>(&pix);
    return {b, b + sizeof pix};
  }

  std::vector<FormatChoice> Formats() const override {
    if (!camera_.formats.empty()) return camera_.formats;
    return {{V4L2_PIX_FMT_YUYV, camera_.width, camera_.height,
             "YUYV " + std::to_string(camera_.width) + "x" + std::to_string(camera_.height)}};
  }

  std::vector<vesk::capture::DeviceControl> Controls() const override {
    return {{1, "Brightness", 0, 255, 1, 128, brightness_}};
  }
  bool SetControl(std::uint32_t id, int value) override {
    if (id != 1) return false;
    brightness_ = value;
    return true;
  }

  void StartPreview(std::chrono::milliseconds) override { previewing_ = true; }
  void StopPreview() override { previewing_ = false; }
  std::optional<Frame> PollFrame() override {
    if (!previewing_) return std::nullopt;
    return PatternFrame(static_cast<int>(pix_.width), static_cast<int>(pix_.height), frame_++);
  }
  // Ends any preview first, even when it throws. A camera set not to answer fails with a
  // CaptureError naming the camera and the timeout in milliseconds.
  Frame GrabFrame(std::chrono::milliseconds timeout) override {
    previewing_ = false;
    if (!camera_.answers)
      throw CaptureError("камера " + camera_.name + " не ответила за " + std::to_string(timeout.count()) + " мс");
    return PatternFrame(static_cast<int>(pix_.width), static_cast<int>(pix_.height), frame_++);
  }

 private:
  FakeFacility& facility_;
  FakeCamera camera_;
  v4l2_pix_format pix_{};
  bool previewing_ = false;
  int frame_ = 0;
  int brightness_ = 128;
};

std::vector<vesk::capture::DriverInfo> FakeFacility::Drivers() {
  std::vector<vesk::capture::DriverInfo> out;
  for (const FakeCamera& c : cameras_) out.push_back({c.name, c.version});
  return out;
}

// Counts every attempt, failed ones too. An index outside the added cameras, or a camera marked
// not to connect, gives null. Otherwise the device copies the camera, so later changes to the
// facility's list do not reach it.
std::unique_ptr<vesk::capture::CaptureDevice> FakeFacility::Connect(int index) {
  ++connects_;
  if (index < 0 || index >= static_cast<int>(cameras_.size())) return nullptr;
  const FakeCamera& camera = cameras_[static_cast<std::size_t>(index)];
  if (!camera.connects) return nullptr;
  return std::make_unique<FakeDevice>(*this, camera);
}

ScopedFacility::ScopedFacility(std::unique_ptr<vesk::capture::CaptureFacility> facility)
    : previous_(vesk::capture::InstallFacility(std::move(facility))) {}

ScopedFacility::~ScopedFacility() { vesk::capture::InstallFacility(std::move(previous_)); }

}  // namespace vesk::test
