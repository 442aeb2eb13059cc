#pragma once

// The report preview window: the laid-out report page by page with the
// buttons Print, Export, Zoom, Find, Outline, Page setup, Tools, Navigator
// and Quick export. Nothing in it edits the report or loads or saves
// templates.

#include <QDialog>
#include <QImage>

#include "report/fr3_report.h"
#include "ui/ui_services.h"

class QLabel;
class QListWidget;
class QScrollArea;
class QSpinBox;
class QToolBar;

namespace vesk::qt {

class ReportPreview : public QDialog {
  Q_OBJECT

 public:
  // `request.report` must be one of the engine's reports.
  ReportPreview(const vesk::ui::ReportPreviewRequest& request, QWidget* owner);
  ~ReportPreview() override;

  int PageCount() const { return static_cast<int>(prepared_.pages.size()); }
  int CurrentPage() const { return page_; }
  void ShowPage(int index);
  // Zoom: 1 is the page at 96 dpi; FitWidth and FitPage follow the window.
  void SetZoom(double zoom);
  void FitWidth();
  void FitPage();
  double Zoom() const { return zoom_; }
  // Finds `text` (case-insensitive) after the last find, wrapping to the
  // first page; shows and marks it. False when no object holds it.
  bool FindText(const QString& text);
  // Paper orientation and margins (millimetres) of every page; the report
  // is laid out again.
  void ApplyPageSetup(bool landscape, double left, double top, double right, double bottom);
  // Writes the laid-out report in `format` to `path`; false with a message box on failure.
  bool ExportTo(vesk::report::ExportFormat format, const QString& path);
  // Page `index` drawn at `zoom` on white.
  QImage PageImage(int index, double zoom) const;

 private:
  void BuildToolBar();
  void Prepare();
  void UpdatePage();
  void Export();
  void QuickExport();
  void PageSetup();
  void Find();

  vesk::ui::ReportPreviewRequest request_;
  vesk::report::Fr3Report* report_;
  vesk::report::PreparedReport prepared_;
  int page_ = 0;
  double zoom_ = 1;
  int found_page_ = -1, found_object_ = -1;
  QString last_find_;
  QToolBar* tools_ = nullptr;
  QWidget* navigator_ = nullptr;
  QSpinBox* page_box_ = nullptr;
  QLabel* page_count_ = nullptr;
  QListWidget* outline_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QLabel* canvas_ = nullptr;
};

}  // namespace vesk::qt
