/*
 * Holds the process-wide current capture facility in a function-local static. An installed
 * facility takes precedence. Otherwise a V4L2 facility is built on first demand and kept, even
 * while another facility is installed.
 */
#include "capture/capture_facility.h"

#include <cstdlib>
#include <utility>

#include "capture/v4l2_capture.h"
#include "rtl/ansi_string.h"

namespace vesk::capture {

namespace {

struct State {
  std::unique_ptr<CaptureFacility> installed;
  std::unique_ptr<CaptureFacility> v4l2;
};

State& Current() {
  static State state;
  return state;
}

}  // namespace

std::chrono::milliseconds DeviceTimeout() {
  const char* env = std::getenv("VESK_WEBCAM_TIMEOUT_MS");
  const int ms = env ? vesk::rtl::StrToIntDef(env, 5000) : 5000;
  // Any value of zero or below also falls back to 5000, so "0" or "-3" means 5000 ms.
  return std::chrono::milliseconds(ms > 0 ? ms : 5000);
}

CaptureFacility& CurrentFacility() {
  State& s = Current();
  if (s.installed) return *s.installed;
  if (!s.v4l2) s.v4l2 = MakeV4l2Facility();
  return *s.v4l2;
}

std::unique_ptr<CaptureFacility> InstallFacility(std::unique_ptr<CaptureFacility> facility) {
  return std::exchange(Current().installed, std::move(facility));
}

}  // namespace vesk::capture
