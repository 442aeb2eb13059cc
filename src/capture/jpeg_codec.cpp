#include "capture/jpeg_codec.h"

// jpeglib.h needs FILE and size_t declared first.
#include <cstdio>
#include <cstdlib>
#include <csetjmp>
#include <fstream>
#include <jpeglib.h>

#include "capture/capture_facility.h"

namespace vesk::capture {

namespace {

// libjpeg reports errors through a callback that must not return: it jumps
// back to the call with the library's message.
struct ErrorManager {
  jpeg_error_mgr base{};
  std::jmp_buf jump{};
  char message[JMSG_LENGTH_MAX] = {};
};

void OnError(j_common_ptr info) {
  auto* manager = reinterpret_cast<ErrorManager*>(info->err);
  (*info->err->format_message)(info, manager->message);
  std::longjmp(manager->jump, 1);
}

void Silent(j_common_ptr, int) {}

bool LooksLikeJpeg(std::span<const std::uint8_t> data) {
  return data.size() >= 4 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

}  // namespace

std::vector<std::uint8_t> EncodeJpeg(const Frame& frame, int quality) {
  if (frame.Empty() || frame.rgb.size() < frame.RowBytes() * static_cast<std::size_t>(frame.height))
    throw CaptureError("нет изображения для сохранения в JPEG");
  jpeg_compress_struct info{};
  ErrorManager errors;
  info.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = OnError;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  if (setjmp(errors.jump) != 0) {
    jpeg_destroy_compress(&info);
    std::free(buffer);
    throw CaptureError(std::string("ошибка сжатия JPEG: ") + errors.message);
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(frame.width);
  info.image_height = static_cast<JDIMENSION>(frame.height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(frame.rgb.data() + frame.RowBytes() * info.next_scanline);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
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
  Frame frame;
  if (setjmp(errors.jump) != 0) {
    jpeg_destroy_decompress(&info);
    throw CaptureError(what + ": повреждённый JPEG (" + errors.message + ")");
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data.data(), static_cast<unsigned long>(data.size()));
  jpeg_read_header(&info, TRUE);
  if (static_cast<std::int64_t>(info.image_width) * info.image_height > kMaxJpegPixels) {
    jpeg_destroy_decompress(&info);
    throw CaptureError(what + ": изображение " + std::to_string(info.image_width) + "x" +
                       std::to_string(info.image_height) + " слишком велико");
  }
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  frame.width = static_cast<int>(info.output_width);
  frame.height = static_cast<int>(info.output_height);
  frame.rgb.resize(frame.RowBytes() * static_cast<std::size_t>(frame.height));
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = frame.rgb.data() + frame.RowBytes() * info.output_scanline;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return frame;
}

Frame LoadJpegFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) throw CaptureError("не удалось открыть файл \"" + path + "\"");
  const std::streamoff size = in.tellg();
  if (size > kMaxJpegFileBytes)
    throw CaptureError("файл \"" + path + "\" слишком велик для изображения (" + std::to_string(size) + " байт)");
  std::vector<std::uint8_t> data(static_cast<std::size_t>(size));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(data.data()), size);
  if (!in) throw CaptureError("не удалось прочитать файл \"" + path + "\"");
  return DecodeJpeg(data, "файл \"" + path + "\"");
}

}  // namespace vesk::capture
