#pragma once

// The capture facility behind the webcam dialog: up to ten capture drivers
// with a name and a version, connected by their position in that list. A
// connected device reports whether it can capture, its image size, and its
// video format as an opaque block (what the dialog keeps in the format file),
// offers its formats and controls for the format dialog, previews, and grabs
// one frame. The V4L2 implementation is current unless a test installs
// another (a device that makes a test pattern).

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "capture/frame.h"

namespace vesk::capture {

// A device that stops answering or fails a request.
class CaptureError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct DriverInfo {
  std::string name;
  std::string version;
  // The list entry: name + " (" + version + ")".
  std::string ListText() const { return name + " (" + version + ")"; }
};

// A video format the device offers.
struct FormatChoice {
  std::uint32_t pixelFormat = 0;  // V4L2 four-character code
  int width = 0;
  int height = 0;
  std::string description;  // "YUYV 4:2:2 1280x720"
};

// An adjustable setting of the device (brightness, contrast, ...).
struct DeviceControl {
  std::uint32_t id = 0;
  std::string name;
  int minimum = 0;
  int maximum = 0;
  int step = 1;
  int defaultValue = 0;
  int value = 0;
};

class CaptureDevice {
 public:
  virtual ~CaptureDevice() = default;

  // False when the driver connected but cannot capture.
  virtual bool CaptureInitialized() const = 0;
  // The size of the images it delivers now.
  virtual FrameSize ImageSize() const = 0;

  // The current video format as the facility's own block, and setting one;
  // false when the device refuses the block (it keeps its own format).
  virtual std::vector<std::uint8_t> VideoFormat() const = 0;
  virtual bool SetVideoFormat(std::span<const std::uint8_t> block) = 0;
  // The block that selects `choice` on this device.
  virtual std::vector<std::uint8_t> FormatBlock(const FormatChoice& choice) const = 0;

  virtual std::vector<FormatChoice> Formats() const = 0;
  virtual std::vector<DeviceControl> Controls() const = 0;
  virtual bool SetControl(std::uint32_t id, int value) = 0;

  // The live preview: frames at about the given interval, fetched by PollFrame
  // without waiting (nullopt when no new frame is ready).
  virtual void StartPreview(std::chrono::milliseconds interval) = 0;
  virtual void StopPreview() = 0;
  virtual std::optional<Frame> PollFrame() = 0;

  // One frame; stops the preview. CaptureError when none arrives in `timeout`.
  virtual Frame GrabFrame(std::chrono::milliseconds timeout) = 0;
};

class CaptureFacility {
 public:
  virtual ~CaptureFacility() = default;
  // The drivers in index order, at most kMaxDrivers.
  virtual std::vector<DriverInfo> Drivers() = 0;
  // Connects driver `index`; nullptr when the connect request fails.
  virtual std::unique_ptr<CaptureDevice> Connect(int index) = 0;
};

inline constexpr int kMaxDrivers = 10;

// How long a request waits for a device that has stopped answering:
// VESK_WEBCAM_TIMEOUT_MS, default 5000.
std::chrono::milliseconds DeviceTimeout();

// The current facility: the installed one, else V4L2.
CaptureFacility& CurrentFacility();
// Makes `facility` current (nullptr: back to V4L2) and returns the previous one.
std::unique_ptr<CaptureFacility> InstallFacility(std::unique_ptr<CaptureFacility> facility);

}  // namespace vesk::capture
