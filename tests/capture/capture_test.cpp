#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "capture/capture_facility.h"
#include "capture/frame_conversion.h"
#include "capture/jpeg_codec.h"
#include "capture/v4l2_capture.h"
#include "support/fake_capture.h"
#include "support/hostile_jpeg.h"

namespace vesk::test {
namespace {

using vesk::capture::CaptureError;
using vesk::capture::Frame;

TEST(FrameConversion, YuyvGivesTheColoursOfBt601) {
  struct Case {
    std::uint8_t y, u, v;
    std::uint8_t r, g, b;
  };
  const Case cases[] = {
      {235, 128, 128, 255, 255, 255},  // white
      {16, 128, 128, 0, 0, 0},         // black
      {81, 90, 240, 255, 0, 0},        // red
      {145, 54, 34, 0, 255, 0},        // green
      {41, 240, 110, 0, 0, 255},       // blue
  };
  for (const Case& c : cases) {
    const std::vector<std::uint8_t> yuyv = {c.y, c.u, c.y, c.v};
    Frame out;
    vesk::capture::YuyvToRgb(yuyv, 2, 1, out);
    EXPECT_NEAR(out.rgb[0], c.r, 2) << int(c.y);
    EXPECT_NEAR(out.rgb[1], c.g, 2) << int(c.y);
    EXPECT_NEAR(out.rgb[2], c.b, 2) << int(c.y);
    EXPECT_EQ(out.rgb[3], out.rgb[0]) << "both pixels of the pair";
  }
  Frame out;
  EXPECT_THROW(vesk::capture::YuyvToRgb(std::vector<std::uint8_t>(10), 4, 4, out), CaptureError);
}

TEST(JpegCodec, RoundTripAndRefusals) {
  const Frame pattern = PatternFrame(96, 64, 0);
  const auto jpeg = vesk::capture::EncodeJpeg(pattern, 100);
  ASSERT_GE(jpeg.size(), 4u);
  EXPECT_EQ(jpeg[0], 0xFF);
  EXPECT_EQ(jpeg[1], 0xD8);
  const Frame back = vesk::capture::DecodeJpeg(jpeg);
  ASSERT_EQ(back.width, 96);
  ASSERT_EQ(back.height, 64);
  // Quality 100 keeps flat colour bars within a few levels.
  EXPECT_NEAR(back.rgb[3 * 20 + 0], pattern.rgb[3 * 20 + 0], 6);

  EXPECT_THROW(vesk::capture::DecodeJpeg(std::vector<std::uint8_t>{'G', 'I', 'F', '8'}), CaptureError);

  // A header that claims 60000 x 60000 pixels is refused before any allocation.
  auto huge = jpeg;
  for (std::size_t i = 2; i + 8 < huge.size(); ++i) {
    if (huge[i] == 0xFF && huge[i + 1] == 0xC0) {  // SOF0: length, precision, height, width
      huge[i + 5] = 0xEA;
      huge[i + 6] = 0x60;
      huge[i + 7] = 0xEA;
      huge[i + 8] = 0x60;
      break;
    }
  }
  EXPECT_THROW(vesk::capture::DecodeJpeg(huge), CaptureError);
}

// A few bytes a scan, every scan a pass over the picture: up to the limit
// the picture decodes; beyond it decoding stops with the reason, from bytes
// and from a picked file alike.
TEST(JpegCodec, ProgressivePicturesOfTooManyScansAreRefused) {
  using vesk::capture::JpegLimitError;
  using vesk::capture::kMaxJpegScans;
  const int accepted[] = {1, 10, kMaxJpegScans};
  for (int scans : accepted) {
    const Frame frame = vesk::capture::DecodeJpeg(ProgressiveJpegOfEmptyScans(64, 48, scans));
    EXPECT_EQ(frame.width, 64) << scans;
    EXPECT_EQ(frame.height, 48) << scans;
  }
  const std::string reason = "больше " + std::to_string(kMaxJpegScans) + " проходов (scans) прогрессивного JPEG";
  for (int scans : {kMaxJpegScans + 1, 20000}) {
    try {
      vesk::capture::DecodeJpeg(ProgressiveJpegOfEmptyScans(64, 48, scans), "кадр");
      ADD_FAILURE() << scans << " scans decoded";
    } catch (const JpegLimitError& e) {
      EXPECT_EQ(std::string(e.what()), "кадр: " + reason);
    }
  }
  const std::string path =
      (std::filesystem::temp_directory_path() / ("scans_" + std::to_string(::getpid()) + ".jpg")).string();
  const auto bytes = ProgressiveJpegOfEmptyScans(640, 480, 20000);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
  try {
    vesk::capture::LoadJpegFile(path);
    ADD_FAILURE() << "the file decoded";
  } catch (const JpegLimitError& e) {
    EXPECT_EQ(std::string(e.what()), "файл \"" + path + "\": " + reason);
  }
  std::filesystem::remove(path);
}

TEST(V4l2Facility, ListsOnlyCaptureNodesAndRefusesUnknownIndexes) {
  auto facility = vesk::capture::MakeV4l2Facility();
  const auto drivers = facility->Drivers();
  EXPECT_LE(drivers.size(), static_cast<std::size_t>(vesk::capture::kMaxDrivers));
  EXPECT_EQ(facility->Connect(static_cast<int>(drivers.size())), nullptr);
  EXPECT_EQ(facility->Connect(-1), nullptr);
}

}  // namespace
}  // namespace vesk::test
