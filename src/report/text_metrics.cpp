/*
 * Builds the fonts, alignment flags and text sizes that the layout and the painters share. Sizes
 * are measured on a 1×1 image set to 96 dpi, so points turn into template pixels just as on the
 * painters' devices. TextArea, TextHeight and TextWidth all take the memo's gaps from each side.
 */
#include "report/text_metrics.h"

#include <QFontMetricsF>
#include <QImage>

namespace vesk::report {

namespace {

// A device of 96 dots per inch: the format's pixels.
const QImage& MeasureDevice() {
  static const QImage device = [] {
    QImage image(1, 1, QImage::Format_ARGB32);
    // 96 / 0.0254 rounds to 3780 dots per metre; the image is built once, on first use.
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    return image;
  }();
  return device;
}

}  // namespace

QFont MakeFont(const FontSpec& spec) {
  QFont font(spec.name);
  font.setPointSizeF(spec.size);
  // The style bits are 1 bold, 2 italic, 4 underline and 8 strike-out.
  font.setBold((spec.style & 1) != 0);
  font.setItalic((spec.style & 2) != 0);
  font.setUnderline((spec.style & 4) != 0);
  font.setStrikeOut((spec.style & 8) != 0);
  return font;
}

int TextFlags(const ReportObject& o) {
  int flags = 0;
  switch (o.hAlign) {
    // Block alignment is measured and drawn as left-aligned.
    case HAlign::Left: case HAlign::Block: flags |= Qt::AlignLeft; break;
    case HAlign::Right: flags |= Qt::AlignRight; break;
    case HAlign::Center: flags |= Qt::AlignHCenter; break;
  }
  switch (o.vAlign) {
    case VAlign::Top: flags |= Qt::AlignTop; break;
    case VAlign::Bottom: flags |= Qt::AlignBottom; break;
    case VAlign::Center: flags |= Qt::AlignVCenter; break;
  }
  if (o.wordWrap) flags |= Qt::TextWordWrap;
  return flags;
}

QRectF TextArea(const ReportObject& o, const QRectF& rect) {
  return rect.adjusted(o.gapX, o.gapY, -o.gapX, -o.gapY);
}

double TextHeight(const ReportObject& o, const QString& text, double width) {
  if (text.isEmpty()) return 0;
  const QFontMetricsF metrics(MakeFont(o.font), &MeasureDevice());
  // The wrap width is the memo's width less both gaps and is at least 1. For example, width 100
  // with gapX 2 wraps at 96. The height of 1e7 leaves the height unbounded. An empty text needs 0,
  // gaps included.
  const QRectF bound = metrics.boundingRect(QRectF(0, 0, std::max(1.0, width - 2 * o.gapX), 1e7), TextFlags(o), text);
  return bound.height() + 2 * o.gapY;
}

double TextWidth(const ReportObject& o, const QString& text) {
  const QFontMetricsF metrics(MakeFont(o.font), &MeasureDevice());
  // Word wrap is masked off, so each line is measured whole and the widest one is returned.
  return metrics.boundingRect(QRectF(0, 0, 1e7, 1e7), TextFlags(o) & ~Qt::TextWordWrap, text).width() + 2 * o.gapX;
}

}  // namespace vesk::report
