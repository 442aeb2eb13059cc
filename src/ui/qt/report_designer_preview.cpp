/*
 * Builds the designer's live preview. Each Refresh copies the template and lays it out over the
 * data held since construction. It then rebuilds a column of labels in the scroll area, one pixmap
 * per page, with a message label first when layout throws.
 */
#include "ui/qt/report_designer_preview.h"

#include <QLabel>
#include <QVBoxLayout>
#include <exception>

#include "report/layout.h"
#include "report/page_painter.h"

namespace vesk::qt {

LivePreview::LivePreview(std::vector<vesk::report::DataSet> data, QWidget* parent)
    : QScrollArea(parent), data_(std::move(data)), pages_(new QWidget(this)), layout_(new QVBoxLayout(pages_)) {
  setObjectName(QStringLiteral("designer_preview"));
  setBackgroundRole(QPalette::Dark);
  setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  layout_->setSpacing(12);
  setWidget(pages_);
  // Left unresizable so pages_ keeps the size that adjustSize gives it after each Refresh, and the
  // scroll area scrolls rather than squeezing the pages.
  setWidgetResizable(false);
}

void LivePreview::Refresh(const vesk::report::ReportTemplate& report) {
  report_ = report;
  error_.clear();
  try {
    // The callback handed to the engine ignores every string it receives.
    prepared_ = vesk::report::LayOut(report_, data_, [](const std::string&) {});
  } catch (const std::exception& e) {
    // A failed layout leaves no pages, so the page loop below adds nothing and only the message
    // label shows.
    prepared_ = {};
    error_ = QString::fromStdString(e.what());
  }
  // takeAt(0) until it returns null empties the layout; deleting each item's widget removes the
  // old labels, and a spacer's null widget deletes as a no-op.
  while (QLayoutItem* item = layout_->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  if (!error_.isEmpty()) {
    auto* label = new QLabel(QStringLiteral("Отчёт не построен: ") + error_, pages_);
    label->setWordWrap(true);
    layout_->addWidget(label);
    label->show();
  }
  for (int i = 0; i < PageCount(); ++i) {
    auto* label = new QLabel(pages_);
    label->setObjectName(QStringLiteral("designer_preview_page_%1").arg(i + 1));
    label->setPixmap(QPixmap::fromImage(PageImage(i)));
    layout_->addWidget(label);
    label->show();  // now, so that the size below counts it
  }
  pages_->adjustSize();
}

QImage LivePreview::PageImage(int index) const {
  return vesk::report::PageImage(prepared_.pages.at(static_cast<std::size_t>(index)), 1);
}

}  // namespace vesk::qt
