#pragma once

// A laid-out report: pages of placed objects with their final texts, in the
// template's pixels (96 dpi) from the paper's top left corner. Every export
// and the printer draw or write from this.

#include <QRectF>
#include <QString>
#include <vector>

#include "report/fr3_model.h"

namespace vesk::report {

struct PlacedObject {
  const ReportObject* object = nullptr;  // style and kind; owned by the template
  QRectF rect;
  QString text;          // memo and system texts; barcode data
  bool checked = false;  // check boxes
};

struct PreparedPage {
  double width = 0, height = 0;
  std::vector<PlacedObject> objects;
};

struct PreparedReport {
  std::vector<PreparedPage> pages;
};

}  // namespace vesk::report
