/*
 * Draws laid-out pages with QPainter. PaintPage hands each placed object of a page to a drawer
 * chosen by its kind, in list order, so later objects cover earlier ones; PageImage does the same
 * on a white image scaled by its zoom. A text is drawn unclipped when cached per-character
 * advances show that its one line fits its box, and otherwise inside a saved, clipped and possibly
 * rotated painter. Barcodes are encoded anew by libzint on each paint and stretched over their
 * rectangles. The drawers leave pen and font set on the shared painter, so each drawer sets its
 * pen before it strokes.
 */
#include "report/page_painter.h"

#include <zint.h>

#include <QFontMetricsF>
#include <QHash>
#include <cstring>
#include <map>
#include <memory>
#include <tuple>

#include "report/text_metrics.h"

namespace vesk::report {

namespace {

// Each bit of frame.typ draws one side on its own, so a bottom-only frame is a single line. A typ
// of 0 draws nothing and leaves the painter's pen as it was.
void DrawFrame(QPainter& p, const ReportObject& o, const QRectF& r) {
  if (o.frame.typ == 0) return;
  QPen pen(o.frame.color);
  pen.setWidthF(o.frame.width);
  p.setPen(pen);
  if (o.frame.typ & kFrameLeft) p.drawLine(r.topLeft(), r.bottomLeft());
  if (o.frame.typ & kFrameRight) p.drawLine(r.topRight(), r.bottomRight());
  if (o.frame.typ & kFrameTop) p.drawLine(r.topLeft(), r.topRight());
  if (o.frame.typ & kFrameBottom) p.drawLine(r.bottomLeft(), r.bottomRight());
}

// What a font measures on one device: its line height and the advances of
// the characters met so far, so that whether a text fits its box is known
// without shaping it (shaping to measure cost as much as drawing).
struct FontMeasure {
  explicit FontMeasure(const QFont& font, const QPaintDevice* device) : metrics(font, device) {}
  QFontMetricsF metrics;
  // Filled lazily by FitsUnclipped, one entry per character met, and kept as long as the cache
  // entry lives.
  QHash<char16_t, qreal> advances;
};

FontMeasure& MeasureOf(const FontSpec& spec, const QFont& font, const QPaintDevice* device) {
  using Key = std::tuple<QString, int, int, int>;
  // The key holds the font's name, size and style and the device's vertical logical dpi, since one
  // font measures differently at other resolutions. The map is thread_local, so painters on
  // different threads neither share nor lock it.
  thread_local std::map<Key, FontMeasure> measures;
  const Key key{spec.name, spec.size, spec.style, device->logicalDpiY()};
  auto it = measures.find(key);
  if (it == measures.end()) {
    // Clearing drops every entry, so a reference returned earlier holds only until the next call;
    // FitsUnclipped makes a single call and uses the reference right away.
    if (measures.size() >= 64) measures.clear();  // a few fonts a report: bounded all the same
    it = measures.emplace(key, FontMeasure(font, device)).first;
  }
  return it->second;
}

// Characters no wider together than their own advances and a small
// allowance for kerning: letters of the alphabetic scripts (Latin, Greek,
// Cyrillic), digits and punctuation, and the typographic punctuation,
// currency and letterlike symbols of documents (— … „ ‰ ₽ №). Not marks,
// controls, invisible formatting or other scripts.
bool AddsUp(char16_t u) {
  // Below 0x530, every code from space on counts except the combining marks 0x300–0x36F. Above it
  // only the four listed blocks count, so CJK, Arabic or surrogate pairs keep their clip.
  if (u < 0x20) return false;
  if (u < 0x530) return u < 0x300 || u >= 0x370;
  return (u >= 0x2010 && u <= 0x2027) || (u >= 0x2030 && u <= 0x205E) || (u >= 0x20A0 && u <= 0x20CF) ||
         (u >= 0x2100 && u <= 0x214F);
}

// Whether one line of `text` surely fits inside `area`, so that clipping it
// would change nothing; a text with a character that does not add up is not
// known to fit and keeps its clip.
bool FitsUnclipped(const QPainter& p, const FontSpec& spec, const QFont& font, const QRectF& area,
                   const QString& text) {
  FontMeasure& m = MeasureOf(spec, font, p.device());
  // A box shorter than one line of the font would cut the text off, so such a box never takes the
  // unclipped path.
  if (m.metrics.height() > area.height()) return false;
  qreal width = 0;
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    // Newline and tab are below 0x20 as well, so a text of several lines is never measured here
    // and is drawn clipped.
    if (!AddsUp(u)) return false;
    auto advance = m.advances.constFind(u);
    // insert returns an iterator to the new entry, so a character measured for the first time is
    // read through the same iterator as a cached one.
    if (advance == m.advances.constEnd()) advance = m.advances.insert(u, m.metrics.horizontalAdvance(c));
    width += *advance;
  }
  // Example: advances summing to 200 px need a text area at least 207 px wide (200 × 1.03 + 1); an
  // area 206 px wide keeps the clip.
  return width * 1.03 + 1 <= area.width();
}

void DrawText(QPainter& p, const PlacedObject& placed) {
  const ReportObject& o = *placed.object;
  // The fill comes first and the frame last, so the text lies over its background and under its
  // frame.
  if (o.fill.isValid()) p.fillRect(placed.rect, o.fill);
  // An empty text still gets its fill and frame, and no font is built for it.
  if (placed.text.isEmpty()) {
    DrawFrame(p, o, placed.rect);
    return;
  }
  const QFont font = MakeFont(o.font);
  const QRectF area = TextArea(o, placed.rect);
  // Most texts fit their boxes: drawn without a clip and without saving the
  // painter's state, a PDF page holds a few operators a text instead of a
  // saved state and a clipping path each.
  if (o.rotation == 0 && FitsUnclipped(p, o.font, font, area, placed.text)) {
    // Rotated text never reaches this branch, since the fit test knows only an upright line.
    // Nothing is saved here, so this font and pen stay on the painter for the next drawer.
    p.setFont(font);
    p.setPen(o.font.color);
    p.drawText(area, TextFlags(o), placed.text);
  } else {
    // save and restore keep the clip and the rotation to this text, so the frame drawn afterwards
    // and the following objects are not clipped or turned.
    p.save();
    p.setFont(font);
    p.setPen(o.font.color);
    // The clip is set before the translation, so it stays the object's rectangle on the page while
    // the text turns about the rectangle's centre.
    p.setClipRect(placed.rect);
    QRectF turned = area;
    if (o.rotation != 0) {
      p.translate(placed.rect.center());
      // QPainter turns positive angles clockwise, so the negated angle turns the text
      // counter-clockwise by o.rotation degrees.
      p.rotate(-o.rotation);
      const bool sideways = o.rotation == 90 || o.rotation == 270;
      // On a quarter turn the sides swap: a 20×100 box rotated 90 gets a 100×20 text box centred
      // on the origin, which the rotation lays back over the original rectangle.
      const QSizeF size = sideways ? QSizeF(placed.rect.height(), placed.rect.width()) : placed.rect.size();
      turned = TextArea(o, QRectF(QPointF(-size.width() / 2, -size.height() / 2), size));
    }
    p.drawText(turned, TextFlags(o), placed.text);
    p.restore();
  }
  DrawFrame(p, o, placed.rect);
}

void DrawShape(QPainter& p, const PlacedObject& placed) {
  const ReportObject& o = *placed.object;
  QPen pen(o.frame.color);
  pen.setWidthF(o.frame.width);
  p.setPen(pen);
  // With no valid fill the brush is none, so closed shapes are drawn as outlines only.
  p.setBrush(o.fill.isValid() ? QBrush(o.fill) : Qt::NoBrush);
  const QRectF& r = placed.rect;
  switch (o.shape) {
    case ShapeKind::Rectangle: p.drawRect(r); break;
    // The corner radius is a quarter of the shorter side, so an 80×40 box gets 10 px corners.
    case ShapeKind::RoundRectangle: p.drawRoundedRect(r, std::min(r.width(), r.height()) / 4, std::min(r.width(), r.height()) / 4); break;
    case ShapeKind::Ellipse: p.drawEllipse(r); break;
    case ShapeKind::Triangle: {
      // The apex sits at the top centre and the base runs along the bottom edge.
      const QPointF points[3] = {QPointF(r.center().x(), r.top()), r.bottomRight(), r.bottomLeft()};
      p.drawPolygon(points, 3);
      break;
    }
    case ShapeKind::Diagonal1: p.drawLine(r.bottomLeft(), r.topRight()); break;
    case ShapeKind::Diagonal2: p.drawLine(r.topLeft(), r.bottomRight()); break;
  }
  // Resetting the brush means this drawer does not leave its fill brush set on the shared painter.
  p.setBrush(Qt::NoBrush);
}

void DrawLine(QPainter& p, const PlacedObject& placed) {
  const ReportObject& o = *placed.object;
  QPen pen(o.frame.color);
  pen.setWidthF(o.frame.width);
  p.setPen(pen);
  const QRectF& r = placed.rect;
  // A line object spans its width or its height, or both when diagonal.
  p.drawLine(r.topLeft(), o.diagonal ? r.bottomRight() : (r.width() >= r.height() ? r.topRight() : r.bottomLeft()));
}

void DrawPicture(QPainter& p, const PlacedObject& placed) {
  const ReportObject& o = *placed.object;
  if (o.fill.isValid()) p.fillRect(placed.rect, o.fill);
  if (!o.picture.isNull()) {
    QRectF target = placed.rect;
    if (!o.stretchPicture) {
      // A picture that is not stretched keeps its own pixel size from the rectangle's top left, so
      // it can reach past the rectangle.
      target.setSize(o.picture.size());
    } else if (o.keepAspect) {
      // Example: a 400×200 picture in a 100×100 box becomes 100×50 at the box's top left, or
      // centred when center is set. Stretched without keepAspect, it fills the whole rectangle.
      const QSizeF size = QSizeF(o.picture.size()).scaled(placed.rect.size(), Qt::KeepAspectRatio);
      target = QRectF(placed.rect.topLeft(), size);
    }
    if (o.center) target.moveCenter(placed.rect.center());
    p.drawImage(target, o.picture);
  }
  DrawFrame(p, o, placed.rect);
}

void DrawCheckBox(QPainter& p, const PlacedObject& placed) {
  const ReportObject& o = *placed.object;
  // The frame is drawn first, so an unchecked box shows only its frame.
  DrawFrame(p, o, placed.rect);
  if (!placed.checked) return;
  // The cross is inset by 20% on each side. A 20×20 box gets a 12×12 cross with a 2 px pen (12 /
  // 6), and the pen is never thinner than 1 px.
  const QRectF r = placed.rect.adjusted(placed.rect.width() * 0.2, placed.rect.height() * 0.2,
                                        -placed.rect.width() * 0.2, -placed.rect.height() * 0.2);
  QPen pen(Qt::black);
  pen.setWidthF(std::max(1.0, r.width() / 6));
  p.setPen(pen);
  p.drawLine(r.topLeft(), r.bottomRight());
  p.drawLine(r.topRight(), r.bottomLeft());
}

// Several names share one symbology: Code 128, 128A and 128C all give BARCODE_CODE128, and both
// EAN names give BARCODE_EANX. Any unknown or empty type falls back to Code 128.
int Symbology(const QString& barType) {
  static const QHash<QString, int> types = {
      {QStringLiteral("bcCode39"), BARCODE_CODE39},       {QStringLiteral("bcCode39Extended"), BARCODE_EXCODE39},
      {QStringLiteral("bcCode128"), BARCODE_CODE128},     {QStringLiteral("bcCode128A"), BARCODE_CODE128},
      {QStringLiteral("bcCode128B"), BARCODE_CODE128B},   {QStringLiteral("bcCode128C"), BARCODE_CODE128},
      {QStringLiteral("bcCode93"), BARCODE_CODE93},       {QStringLiteral("bcCodeEAN8"), BARCODE_EANX},
      {QStringLiteral("bcCodeEAN13"), BARCODE_EANX},      {QStringLiteral("bcCodeEAN128"), BARCODE_GS1_128},
      {QStringLiteral("bcCodeUPC_A"), BARCODE_UPCA},      {QStringLiteral("bcCodeUPC_E0"), BARCODE_UPCE},
      {QStringLiteral("bcCode_2_5_interleaved"), BARCODE_C25INTER},
      {QStringLiteral("bcCode_2_5_industrial"), BARCODE_C25IND}, {QStringLiteral("bcCode_2_5_matrix"), BARCODE_C25STANDARD},
      {QStringLiteral("bcCodeCodabar"), BARCODE_CODABAR}, {QStringLiteral("bcCodeMSI"), BARCODE_MSI_PLESSEY},
      {QStringLiteral("bcCodePostNet"), BARCODE_POSTNET}, {QStringLiteral("bcQR"), BARCODE_QRCODE},
      {QStringLiteral("bcPDF417"), BARCODE_PDF417},       {QStringLiteral("bcDataMatrix"), BARCODE_DATAMATRIX},
  };
  return types.value(barType, BARCODE_CODE128);
}

void DrawBarcode(QPainter& p, const PlacedObject& placed) {
  const QImage image = BarcodeImage(placed.object->barType, placed.text);
  if (!image.isNull()) {
    p.save();
    // Smooth scaling would blur the bar edges when the bitmap is stretched over the rectangle;
    // save and restore keep this hint change to the barcode.
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawImage(placed.rect, image);
    p.restore();
  }
  DrawFrame(p, *placed.object, placed.rect);
}

}  // namespace

// Each call creates and encodes a new zint symbol, and the unique_ptr's deleter frees it on every
// return path.
QImage BarcodeImage(const QString& barType, const QString& data) {
  if (data.isEmpty()) return {};
  std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> symbol(ZBarcode_Create(), ZBarcode_Delete);
  if (!symbol) return {};
  symbol->symbology = Symbology(barType);
  // UNICODE_MODE has zint read the input as UTF-8, which is why the data goes through toUtf8.
  symbol->input_mode = UNICODE_MODE;
  // Setting show_hrt to 0 leaves out the human-readable text under linear codes.
  symbol->show_hrt = 0;
  const QByteArray bytes = data.toUtf8();
  // Return codes below ZINT_ERROR are warnings and still come with a bitmap.
  if (ZBarcode_Encode_and_Buffer(symbol.get(), reinterpret_cast<const unsigned char*>(bytes.constData()),
                                 static_cast<int>(bytes.size()), 0) >= ZINT_ERROR)
    return {};
  // zint's bitmap packs three bytes a pixel with no row padding, while QImage pads each scanline
  // to 4 bytes. Rows are therefore copied one by one: a 7-pixel row is 21 bytes in zint and sits
  // in a 24-byte scanline.
  QImage image(symbol->bitmap_width, symbol->bitmap_height, QImage::Format_RGB888);
  for (int row = 0; row < symbol->bitmap_height; ++row)
    std::memcpy(image.scanLine(row), symbol->bitmap + static_cast<std::ptrdiff_t>(row) * symbol->bitmap_width * 3,
                static_cast<std::size_t>(symbol->bitmap_width) * 3);
  return image;
}

QImage PageImage(const PreparedPage& page, double zoom) {
  // Example: a 794×1123 page at zoom 2 gives a 1588×2246 image.
  QImage image(QSize(qRound(page.width * zoom), qRound(page.height * zoom)), QImage::Format_RGB32);
  // 96 / 0.0254 is 3779.5, which rounds to 3780 dots per metre.
  const int dotsPerMeter = qRound(96 / 0.0254);  // the painter's 96 dpi, fonts in points included
  image.setDotsPerMeterX(dotsPerMeter);
  image.setDotsPerMeterY(dotsPerMeter);
  // The image is filled before painting because a QImage constructed with a size is not
  // initialised.
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  // After this scale, one template pixel covers zoom device pixels, so PaintPage draws in template
  // coordinates whatever the zoom.
  painter.scale(zoom, zoom);
  PaintPage(painter, page);
  return image;
}

void PaintPage(QPainter& painter, const PreparedPage& page) {
  // The hints are set here as well, so painters on printers or PDF writers that do not come
  // through PageImage also antialias.
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  for (const auto& placed : page.objects) {
    switch (placed.object->kind) {
      case ObjectKind::Memo:
      case ObjectKind::SysMemo: DrawText(painter, placed); break;
      case ObjectKind::Line: DrawLine(painter, placed); break;
      case ObjectKind::Shape: DrawShape(painter, placed); break;
      case ObjectKind::Picture: DrawPicture(painter, placed); break;
      case ObjectKind::CheckBox: DrawCheckBox(painter, placed); break;
      case ObjectKind::Barcode: DrawBarcode(painter, placed); break;
    }
  }
}

}  // namespace vesk::report
