#pragma once

// Draws one laid-out page with QPainter in template pixels (96 dpi): the
// painter's device must have 96 logical dots per inch, or a transform that
// maps template pixels onto it with fonts set in points at 96 dpi.

#include <QPainter>

#include "report/prepared_report.h"

namespace vesk::report {

void PaintPage(QPainter& painter, const PreparedPage& page);
// The page on white at `zoom` (1: 96 dpi), as the preview windows show it.
QImage PageImage(const PreparedPage& page, double zoom);

// The barcode of `data` in the format's BarType as a black-on-white image;
// a null image when libzint cannot encode it.
QImage BarcodeImage(const QString& barType, const QString& data);

}  // namespace vesk::report
