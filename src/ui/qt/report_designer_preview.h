#pragma once

// The report designer's live preview: the template being designed laid out
// over the caller's data by the engine and drawn by its painter, page under
// page. The window refreshes it after each change while it shows.

#include <QImage>
#include <QScrollArea>
#include <vector>

#include "print/report_engine.h"
#include "report/fr3_model.h"
#include "report/prepared_report.h"

class QLabel;
class QVBoxLayout;

namespace vesk::qt {

class LivePreview : public QScrollArea {
  Q_OBJECT

 public:
  LivePreview(std::vector<vesk::report::DataSet> data, QWidget* parent = nullptr);

  // Lays `report` out again and shows its pages; a failure shows its message.
  void Refresh(const vesk::report::ReportTemplate& report);
  int PageCount() const { return static_cast<int>(prepared_.pages.size()); }
  // Page `index` at 96 dpi on white, as the preview window draws it.
  QImage PageImage(int index) const;
  QString Error() const { return error_; }

 private:
  std::vector<vesk::report::DataSet> data_;
  vesk::report::ReportTemplate report_;  // the laid-out pages point into it
  vesk::report::PreparedReport prepared_;
  QString error_;
  QWidget* pages_;
  QVBoxLayout* layout_;
};

}  // namespace vesk::qt
