#include "support/hostile_jpeg.h"

#include <initializer_list>

namespace vesk::test {

namespace {

void Append(std::vector<std::uint8_t>& out, std::initializer_list<int> bytes) {
  for (int b : bytes) out.push_back(static_cast<std::uint8_t>(b));
}

}  // namespace

std::vector<std::uint8_t> ProgressiveJpegOfEmptyScans(int width, int height, int scans, int components) {
  std::vector<std::uint8_t> out;
  Append(out, {0xFF, 0xD8});
  Append(out, {0xFF, 0xDB, 0x00, 67, 0x00});  // DQT: table 0, all ones
  for (int i = 0; i < 64; ++i) out.push_back(1);
  Append(out, {0xFF, 0xC2, 0x00, 8 + 3 * components, 8, height >> 8, height & 0xFF, width >> 8, width & 0xFF,
               components});  // SOF2
  for (int id = 1; id <= components; ++id) Append(out, {id, 0x11, 0});
  Append(out, {0xFF, 0xC4, 0x00, 20, 0x00, 1});  // DHT: DC table 0, one code of one bit for "no difference"
  for (int i = 0; i < 15; ++i) out.push_back(0);
  out.push_back(0);
  for (int scan = 0; scan < scans; ++scan) Append(out, {0xFF, 0xDA, 0x00, 8, 1, 1, 0x00, 0, 0, 0x00});  // SOS: DC first
  Append(out, {0xFF, 0xD9});
  return out;
}

}  // namespace vesk::test
