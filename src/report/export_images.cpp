/*
 * Renders each prepared page to an image and writes one file per page: GIF through giflib, and
 * BMP, JPEG and TIFF through QImageWriter. A page is painted on white at its template pixel size.
 * The first page uses the given path, and each later page gets its page number before the suffix.
 */
#include <gif_lib.h>

#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <cmath>
#include <memory>
#include <stdexcept>

#include "report/exports.h"
#include "report/page_painter.h"

namespace vesk::report {

namespace {

QImage RenderPage(const PreparedPage& page) {
  // The page size is rounded up so that a fractional edge is not cut off. 3780 dots per metre is
  // 96 dpi, since 3780 × 0.0254 ≈ 96.
  QImage image(static_cast<int>(std::ceil(page.width)), static_cast<int>(std::ceil(page.height)), QImage::Format_RGB32);
  image.setDotsPerMeterX(3780);  // 96 dpi: template pixels
  image.setDotsPerMeterY(3780);
  image.fill(Qt::white);
  QPainter painter(&image);
  PaintPage(painter, page);
  painter.end();
  return image;
}

QString PagePath(const QString& path, std::size_t index) {
  // For "out/r.bmp", page 1 keeps the path and page 2 becomes "out/r.2.bmp". completeBaseName
  // keeps inner dots, so "r.v1.bmp" becomes "r.v1.2.bmp".
  if (index == 0) return path;
  const QFileInfo info(path);
  return info.path() + QLatin1Char('/') + info.completeBaseName() + QLatin1Char('.') + QString::number(index + 1) +
         QLatin1Char('.') + info.suffix();
}

void WriteGif(const QImage& page, const QString& path) {
  // The page is reduced to a palette of at most 256 colours, without dithering.
  const QImage indexed = page.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
  const auto table = indexed.colorTable();
  // giflib needs a colour map whose size is a power of two: 5 palette colours give a map of 8, and
  // entries 5 to 7 are padded with white.
  int colors = 2;
  while (colors < table.size()) colors *= 2;
  int error = 0;
  std::unique_ptr<ColorMapObject, void (*)(ColorMapObject*)> map(GifMakeMapObject(colors, nullptr), GifFreeMapObject);
  if (!map) throw std::runtime_error("GIF: no colour map");
  for (int i = 0; i < colors; ++i) {
    const QRgb c = i < table.size() ? table[i] : qRgb(255, 255, 255);
    map->Colors[i] = {static_cast<GifByteType>(qRed(c)), static_cast<GifByteType>(qGreen(c)), static_cast<GifByteType>(qBlue(c))};
  }
  GifFileType* gif = EGifOpenFileName(path.toLocal8Bit().constData(), false, &error);
  if (!gif) throw std::runtime_error("cannot write the GIF file " + path.toStdString() + ": " + GifErrorString(error));
  // The screen is 8-bit with background index 0, followed by one non-interlaced image that has no
  // local colour map.
  bool ok = EGifPutScreenDesc(gif, indexed.width(), indexed.height(), 8, 0, map.get()) == GIF_OK &&
            EGifPutImageDesc(gif, 0, 0, indexed.width(), indexed.height(), false, nullptr) == GIF_OK;
  // Writing stops at the first failed line, but the file is still closed below.
  for (int row = 0; ok && row < indexed.height(); ++row)
    ok = EGifPutLine(gif, const_cast<GifPixelType*>(indexed.constScanLine(row)), indexed.width()) == GIF_OK;
  // The file is closed even after a failure so that its handle is released; a failure in any step
  // ends in the same exception.
  const int closeError = EGifCloseFile(gif, &error) == GIF_OK ? 0 : error;
  if (!ok || closeError) throw std::runtime_error("cannot write the GIF file " + path.toStdString());
}

}  // namespace

void WriteImages(const PreparedReport& report, const QString& path, ExportFormat format) {
  for (std::size_t i = 0; i < report.pages.size(); ++i) {
    const QImage image = RenderPage(report.pages[i]);
    const QString target = PagePath(path, i);
    if (format == ExportFormat::Gif) {
      WriteGif(image, target);
      continue;
    }
    // These are Qt's format names, and JPEG is written at quality 90.
    const QByteArray kind = format == ExportFormat::Bmp ? "bmp" : format == ExportFormat::Jpeg ? "jpeg" : "tiff";
    QImageWriter writer(target, kind);
    if (format == ExportFormat::Jpeg) writer.setQuality(90);
    if (!writer.write(image))
      throw std::runtime_error("cannot write the image " + target.toStdString() + ": " + writer.errorString().toStdString());
  }
}

}  // namespace vesk::report
