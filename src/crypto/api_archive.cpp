// FlexCompress_Streams on the API object over the archive of stream_archive.h.

#include "api/Tvesk_api.h"
#include "crypto/stream_archive.h"
#include "rtl/stream.h"

void vesk_api_002::FlexCompress_Streams(int& err, TStream* stream, AnsiString archive, AnsiString password,
                                        bool pack) {
  err = 0;
  try {
    if (stream == nullptr) throw std::invalid_argument("FlexCompress_Streams: поток не задан");
    if (archive.empty()) throw std::invalid_argument("FlexCompress_Streams: файл архива не задан");
    if (pack)
      vesk::crypto::PackStreamToArchive(*stream, archive, password);
    else
      vesk::crypto::UnpackArchiveToStream(archive, password, *stream);
    return;
  } catch (const std::exception& e) {
    Internal_SetLastError(e.what());
  }
  err = 255;
}
