/*
 * Encodes and decodes JPEG in memory through libjpeg, turning the library's fatal errors into
 * exceptions with setjmp/longjmp. Encoding feeds the frame one row at a time into a buffer libjpeg
 * allocates, then copies it out and frees it. Decoding checks the leading marker bytes and reads
 * the header. It refuses oversized pictures before allocating, then decodes under a progress
 * monitor that aborts past the scan or time limit, and that abort is reported as JpegLimitError.
 * CountJpegScans walks marker segments without decoding, and LoadJpegFile reads a size-bounded
 * file before handing it to DecodeJpeg.
 */
#include "capture/jpeg_codec.h"

// jpeglib.h needs FILE and size_t declared first.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <csetjmp>
#include <fstream>
#include <string>
#include <jpeglib.h>

#include "capture/capture_facility.h"

namespace vesk::capture {

namespace {

// libjpeg reports errors through a callback that must not return: it jumps
// back to the call with the library's message.
struct ErrorManager {
  // Must stay the first member: OnError casts the jpeg_error_mgr pointer libjpeg hands back into
  // the whole ErrorManager.
  jpeg_error_mgr base{};
  std::jmp_buf jump{};
  // Filled by format_message just before the jump, so the catch side of setjmp can build its
  // message from it.
  char message[JMSG_LENGTH_MAX] = {};
};

void OnError(j_common_ptr info) {
  auto* manager = reinterpret_cast<ErrorManager*>(info->err);
  (*info->err->format_message)(info, manager->message);
  std::longjmp(manager->jump, 1);
}

// Installed as emit_message while decoding, so libjpeg warnings and trace messages are dropped
// instead of being printed.
void Silent(j_common_ptr, int) {}

// Called by libjpeg between passes and rows of a pass: ends a decoding that
// goes past the scan or time limit through the error jump.
struct DecodeWatch {
  // First member for the same reason as in ErrorManager: OnProgress casts the progress pointer
  // back to DecodeWatch.
  jpeg_progress_mgr base{};
  ErrorManager* errors = nullptr;
  std::chrono::steady_clock::time_point deadline;
  // Set only on a limit abort, so the code after setjmp can tell a JpegLimitError from a damaged
  // picture.
  bool limitHit = false;
};

// No object with a destructor may live here: the jump skips it.
void OnProgress(j_common_ptr common) {
  auto* watch = reinterpret_cast<DecodeWatch*>(common->progress);
  const auto* info = reinterpret_cast<j_decompress_ptr>(common);
  char* message = watch->errors->message;
  // input_scan_number counts the scans started so far. With the limit at 500, the 501st scan
  // aborts.
  if (info->input_scan_number > kMaxJpegScans)
    std::snprintf(message, JMSG_LENGTH_MAX, "больше %d проходов (scans) прогрессивного JPEG", kMaxJpegScans);
  else if (std::chrono::steady_clock::now() > watch->deadline)
    std::snprintf(message, JMSG_LENGTH_MAX, "декодирование дольше %lld с",
                  static_cast<long long>(kMaxJpegDecodeTime.count()));
  else
    return;
  watch->limitHit = true;
  std::longjmp(watch->errors->jump, 1);
}

bool LooksLikeJpeg(std::span<const std::uint8_t> data) {
  // Requires FF D8 (start of image) followed by the FF of the next marker.
  return data.size() >= 4 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

}  // namespace

std::vector<std::uint8_t> EncodeJpeg(const Frame& frame, int quality) {
  // Also refuses a pixel buffer shorter than height rows of RowBytes; a 640x480 frame, for
  // example, needs 921600 bytes.
  if (frame.Empty() || frame.rgb.size() < frame.RowBytes() * static_cast<std::size_t>(frame.height))
    throw CaptureError("нет изображения для сохранения в JPEG");
  jpeg_compress_struct info{};
  ErrorManager errors;
  info.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = OnError;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // OnError lands here. The compress object and any partly written output buffer are released
  // before throwing.
  if (setjmp(errors.jump) != 0) {
    jpeg_destroy_compress(&info);
    std::free(buffer);
    throw CaptureError(std::string("ошибка сжатия JPEG: ") + errors.message);
  }
  jpeg_create_compress(&info);
  // libjpeg allocates and grows `buffer` with malloc and sets `size`, which is why both exits
  // release it with std::free.
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(frame.width);
  info.image_height = static_cast<JDIMENSION>(frame.height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  // TRUE keeps the quantization tables within baseline limits.
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    // libjpeg's row type is non-const, but jpeg_write_scanlines only reads the row.
    JSAMPROW row = const_cast<JSAMPROW>(frame.rgb.data() + frame.RowBytes() * info.next_scanline);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  // The bytes are copied into the vector before the compress object and the malloc'd buffer go
  // away.
  std::vector<std::uint8_t> out(buffer, buffer + size);
  jpeg_destroy_compress(&info);
  std::free(buffer);
  return out;
}

Frame DecodeJpeg(std::span<const std::uint8_t> data, const std::string& what) {
  if (!LooksLikeJpeg(data)) throw CaptureError(what + ": не является изображением JPEG");
  jpeg_decompress_struct info{};
  ErrorManager errors;
  info.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = OnError;
  errors.base.emit_message = Silent;
  DecodeWatch watch;
  watch.base.progress_monitor = OnProgress;
  watch.errors = &errors;
  // The deadline is fixed before the header is read, so header parsing counts against the 30
  // seconds too.
  watch.deadline = std::chrono::steady_clock::now() + kMaxJpegDecodeTime;
  Frame frame;
  if (setjmp(errors.jump) != 0) {
    jpeg_destroy_decompress(&info);
    if (watch.limitHit) throw JpegLimitError(what + ": " + errors.message);
    throw CaptureError(what + ": повреждённый JPEG (" + errors.message + ")");
  }
  jpeg_create_decompress(&info);
  // Assigned after jpeg_create_decompress, which resets the struct apart from its error manager.
  info.progress = &watch.base;
  jpeg_mem_src(&info, data.data(), static_cast<unsigned long>(data.size()));
  jpeg_read_header(&info, TRUE);
  // The product is taken in 64 bits so large dimensions cannot overflow. For example, 20000x6000 =
  // 120,000,000 pixels is refused before any pixel memory is allocated.
  if (static_cast<std::int64_t>(info.image_width) * info.image_height > kMaxJpegPixels) {
    jpeg_destroy_decompress(&info);
    throw JpegLimitError(what + ": изображение " + std::to_string(info.image_width) + "x" +
                       std::to_string(info.image_height) + " слишком велико");
  }
  // Requests three-component RGB output, matching Frame's three bytes per pixel.
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  frame.width = static_cast<int>(info.output_width);
  frame.height = static_cast<int>(info.output_height);
  // Sized from output_width and output_height, which are known only after jpeg_start_decompress.
  frame.rgb.resize(frame.RowBytes() * static_cast<std::size_t>(frame.height));
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = frame.rgb.data() + frame.RowBytes() * info.output_scanline;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return frame;
}

int CountJpegScans(std::span<const std::uint8_t> data) {
  int scans = 0;
  // Begins right after the two SOI bytes. A segment needs four bytes (marker and length) to be
  // read, which is why the loop requires at + 4.
  std::size_t at = 2;  // after SOI
  while (at + 4 <= data.size()) {
    if (data[at] != 0xFF) {  // coded data of a scan: on to the next marker
      ++at;
      continue;
    }
    const std::uint8_t marker = data[at + 1];
    // FF 00 is a stuffed byte inside scan data, FF FF is fill, and FF D0..D7 are restart markers.
    // None of these carries a length, so the walk moves on by one byte.
    if (marker == 0x00 || marker == 0xFF || (marker >= 0xD0 && marker <= 0xD7)) {  // stuffing, fill, restart
      ++at;
      continue;
    }
    if (marker == 0xD9) break;  // EOI
    if (marker == 0xDA) ++scans;
    // Skips the marker and its big-endian length, which counts its own two bytes. For example, FF
    // DA 00 0C advances `at` by 14, after which the scan's coded data is stepped through byte by
    // byte.
    at += 2 + ((static_cast<std::size_t>(data[at + 2]) << 8) | data[at + 3]);
  }
  return scans;
}

Frame LoadJpegFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) throw CaptureError("не удалось открыть файл \"" + path + "\"");
  // The stream was opened at its end (ios::ate), so tellg gives the file size.
  const std::streamoff size = in.tellg();
  // The limit is 64 << 20 = 67,108,864 bytes, checked before any buffer is allocated.
  if (size > kMaxJpegFileBytes)
    throw CaptureError("файл \"" + path + "\" слишком велик для изображения (" + std::to_string(size) + " байт)");
  std::vector<std::uint8_t> data(static_cast<std::size_t>(size));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(data.data()), size);
  // A short read leaves the stream failed and is reported here rather than passed on to decoding.
  if (!in) throw CaptureError("не удалось прочитать файл \"" + path + "\"");
  return DecodeJpeg(data, "файл \"" + path + "\"");
}

}  // namespace vesk::capture
