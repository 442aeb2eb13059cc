#pragma once

// A capture facility without hardware: cameras described by the test, each
// delivering a test pattern (colour bars with a bar that moves every frame)
// in the size of its current format. Its format block has the layout of the
// V4L2 one (struct v4l2_pix_format), so what the dialog stores is what a real
// camera would get.
//
//   auto facility = std::make_unique<vesk::test::FakeFacility>();
//   facility->Add({"Лаборатория", "1.0"});
//   vesk::capture::InstallFacility(std::move(facility));

#include <memory>
#include <string>
#include <vector>

#include "capture/capture_facility.h"

namespace vesk::test {

struct FakeCamera {
  FakeCamera(std::string n, std::string v, int w = 640, int h = 480)
      : name(std::move(n)), version(std::move(v)), width(w), height(h) {}

  std::string name;
  std::string version;
  int width = 640;
  int height = 480;
  bool connects = true;      // false: the connect request fails
  bool initialized = true;   // false: connects but cannot capture
  bool answers = true;       // false: grabbing a frame times out
  // Formats it accepts; the first is the one it starts with when empty.
  std::vector<vesk::capture::FormatChoice> formats;
};

// A pattern frame of `width` x `height` for frame number `n`.
vesk::capture::Frame PatternFrame(int width, int height, int n);

class FakeFacility : public vesk::capture::CaptureFacility {
 public:
  void Add(FakeCamera camera) { cameras_.push_back(std::move(camera)); }

  std::vector<vesk::capture::DriverInfo> Drivers() override;
  std::unique_ptr<vesk::capture::CaptureDevice> Connect(int index) override;

  // What happened, for the test to check.
  int Connects() const { return connects_; }
  // The format blocks the devices were given, in order.
  const std::vector<std::vector<std::uint8_t>>& FormatsSet() const { return formats_set_; }

 private:
  friend class FakeDevice;
  std::vector<FakeCamera> cameras_;
  int connects_ = 0;
  std::vector<std::vector<std::uint8_t>> formats_set_;
};

// Installs `facility` for the scope and restores the previous one.
class ScopedFacility {
 public:
  explicit ScopedFacility(std::unique_ptr<vesk::capture::CaptureFacility> facility);
  ~ScopedFacility();
  ScopedFacility(const ScopedFacility&) = delete;
  ScopedFacility& operator=(const ScopedFacility&) = delete;

 private:
  std::unique_ptr<vesk::capture::CaptureFacility> previous_;
};

}  // namespace vesk::test
