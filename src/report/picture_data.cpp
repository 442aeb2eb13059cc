#include "report/picture_data.h"

#include <cstdint>
#include <span>

#include "capture/jpeg_codec.h"

namespace vesk::report {

namespace {

std::span<const std::uint8_t> Bytes(const QByteArray& data) {
  return {reinterpret_cast<const std::uint8_t*>(data.constData()), static_cast<std::size_t>(data.size())};
}

bool IsJpeg(const QByteArray& data) { return data.startsWith(QByteArray("\xFF\xD8\xFF", 3)); }

// JPEG data decoded with the limits; refusal set when refused, a null image
// when the decoder cannot make RGB of it.
QImage JpegPicture(const QByteArray& data, QString& refusal) {
  try {
    const capture::Frame frame = capture::DecodeJpeg(Bytes(data), "рисунок JPEG");
    return QImage(frame.rgb.data(), frame.width, frame.height, static_cast<qsizetype>(frame.RowBytes()),
                  QImage::Format_RGB888)
        .copy();
  } catch (const capture::JpegLimitError& e) {
    refusal = QString::fromStdString(e.what());
  } catch (const capture::CaptureError&) {
    if (capture::CountJpegScans(Bytes(data)) > capture::kMaxJpegScans)
      refusal = QStringLiteral("рисунок JPEG: больше %1 проходов (scans) прогрессивного JPEG").arg(capture::kMaxJpegScans);
  }
  return {};
}

}  // namespace

// Some graphic classes begin their data with a 4-byte size.
QImage PictureFromData(const QByteArray& data, QString& refusal) {
  for (const QByteArray& candidate : {data, data.size() > 4 ? data.mid(4) : QByteArray()}) {
    if (candidate.isEmpty()) continue;
    if (IsJpeg(candidate)) {
      QImage image = JpegPicture(candidate, refusal);
      if (!image.isNull() || !refusal.isEmpty()) return image;
    }
    QImage image;
    if (image.loadFromData(candidate)) return image;
  }
  return {};
}

}  // namespace vesk::report
