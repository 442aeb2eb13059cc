// FlexCompress_Streams on the API object over the archive of stream_archive.h.

#include "api/Tvesk_api.h"
#include "api/api_call.h"
#include "crypto/stream_archive.h"
#include "rtl/stream.h"

void vesk_api_002::FlexCompress_Streams(int& err, TStream* stream, AnsiString archive, AnsiString password,
                                        bool pack) {
  Operation(err, [&] {
    // A null stream or an empty archive name is refused by a throw before any archive work. Pack
    // writes the stream into the archive; otherwise the archive is unpacked into the stream.
    if (stream == nullptr) throw std::invalid_argument("FlexCompress_Streams: поток не задан");
    if (archive.empty()) throw std::invalid_argument("FlexCompress_Streams: файл архива не задан");
    if (pack)
      vesk::crypto::PackStreamToArchive(*stream, archive, password);
    else
      vesk::crypto::UnpackArchiveToStream(archive, password, *stream);
  });
}
