#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <stdexcept>

#include "report/exports.h"
#include "report/page_painter.h"

namespace vesk::report {

namespace {

QPageLayout LayoutOf(const PreparedPage& page) {
  const QPageSize size(QSizeF(page.width / kPxPerMm, page.height / kPxPerMm), QPageSize::Millimeter);
  return QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
}

}  // namespace

void WritePdf(const PreparedReport& report, const QString& path) {
  QPdfWriter writer(path);
  // 96 dpi: device pixels are template pixels and fonts in points keep their
  // size; PDF output stays vector, so nothing is lost.
  writer.setResolution(96);
  writer.setCreator(QStringLiteral("vesk_report"));
  writer.setPageLayout(LayoutOf(report.pages.front()));
  QPainter painter;
  if (!painter.begin(&writer)) throw std::runtime_error("cannot write the PDF file " + path.toStdString());
  for (std::size_t i = 0; i < report.pages.size(); ++i) {
    if (i > 0) {
      writer.setPageLayout(LayoutOf(report.pages[i]));
      writer.newPage();
    }
    PaintPage(painter, report.pages[i]);
  }
  if (!painter.end()) throw std::runtime_error("cannot write the PDF file " + path.toStdString());
}

}  // namespace vesk::report
