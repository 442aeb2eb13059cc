// The webcam's frame path: what one preview frame costs from the device's
// buffer to an RGB picture the view can show, at 1280x720. The preview needs
// 30 frames per second; the goal for this path is at least 60.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "capture/frame_conversion.h"
#include "capture/jpeg_codec.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

std::vector<std::uint8_t> YuyvPicture() {
  std::vector<std::uint8_t> data(static_cast<std::size_t>(kWidth) * kHeight * 2);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>((i * 7) ^ (i >> 9));
  return data;
}

void BM_YuyvToRgb(benchmark::State& state) {
  const auto yuyv = YuyvPicture();
  vesk::capture::Frame frame;
  for (auto _ : state) {
    vesk::capture::YuyvToRgb(yuyv, kWidth, kHeight, frame);
    benchmark::DoNotOptimize(frame.rgb.data());
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_YuyvToRgb)->Unit(benchmark::kMillisecond);

// An MJPEG camera's frame: a 1280x720 JPEG decoded to RGB.
void BM_MjpegDecode(benchmark::State& state) {
  vesk::capture::Frame source;
  vesk::capture::YuyvToRgb(YuyvPicture(), kWidth, kHeight, source);
  const auto jpeg = vesk::capture::EncodeJpeg(source, 85);
  for (auto _ : state) {
    vesk::capture::Frame frame = vesk::capture::DecodeJpeg(jpeg);
    benchmark::DoNotOptimize(frame.rgb.data());
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MjpegDecode)->Unit(benchmark::kMillisecond);

// The photo: a frame encoded at quality 100, as WebCam_Get_Picture returns it.
void BM_PhotoEncode(benchmark::State& state) {
  vesk::capture::Frame source;
  vesk::capture::YuyvToRgb(YuyvPicture(), kWidth, kHeight, source);
  for (auto _ : state) benchmark::DoNotOptimize(vesk::capture::EncodeJpeg(source, 100));
}
BENCHMARK(BM_PhotoEncode)->Unit(benchmark::kMillisecond);

}  // namespace
