#pragma once

// Text measuring and drawing rules shared by the layout and every painter:
// fonts in points on a 96-dpi device, so that template pixels are device
// pixels, and the alignment flags of a memo.

#include <QFont>
#include <QRectF>
#include <QString>

#include "report/fr3_model.h"

namespace vesk::report {

QFont MakeFont(const FontSpec& spec);
int TextFlags(const ReportObject& o);
// The rectangle inside a memo's gaps.
QRectF TextArea(const ReportObject& o, const QRectF& rect);
// The height a memo needs for `text` at its width (gaps included).
double TextHeight(const ReportObject& o, const QString& text, double width);
// The width of the longest line of `text` (gaps included).
double TextWidth(const ReportObject& o, const QString& text);

}  // namespace vesk::report
