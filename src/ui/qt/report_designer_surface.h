#pragma once

// The report designer's design surface: one page of the template with its
// bands as bands (a caption strip above each) and their objects drawn by the
// engine's painter. An object or a band is selected with the mouse or with
// Tab; the selection moves with the mouse or the arrow keys and resizes by its
// handles or Shift with the arrows. The surface never edits the document: it
// reports what the user did, and the window makes it an undoable edit.

#include <QImage>
#include <QWidget>

#include "report/fr3_document.h"

namespace vesk::qt {

// The mime type of a dataset field dragged from the data tree: "dataset\nfield".
inline constexpr const char* kFieldMimeType = "application/x-vesk-report-field";

class DesignSurface : public QWidget {
  Q_OBJECT

 public:
  explicit DesignSurface(const vesk::report::Fr3Document& document, QWidget* parent = nullptr);

  void SetPage(int page);
  int Page() const { return page_; }
  void SetZoom(double zoom);
  double Zoom() const { return zoom_; }
  void SetSelection(vesk::report::ItemRef item);
  vesk::report::ItemRef Selection() const { return selection_; }
  // Call after every change of the document: the drawing is made again.
  void DocumentChanged();

  // Where an item lies, in template pixels from the paper's top left corner.
  QRectF ItemRect(vesk::report::ItemRef item) const;
  // A point in template pixels on the widget, and back.
  QPointF ToWidget(QPointF point) const;
  QPointF FromWidget(QPointF point) const;

 signals:
  void SelectionChanged(vesk::report::ItemRef item);
  // The user moved or sized `item`: an object to `rect` in band `band` of the
  // page (its own or another), a band to the top and height of `rect`.
  // `keyboard` marks a step of the arrow keys.
  void BoundsEdited(vesk::report::ItemRef item, QRectF rect, int band, bool keyboard);
  // A field of the data tree was dropped on band `band` at `at` (band pixels).
  void FieldDropped(vesk::report::ItemRef band, QPointF at, QString dataSet, QString field);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool focusNextPrevChild(bool next) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  enum Handle { kNoHandle = -1, kTopLeft, kTop, kTopRight, kRight, kBottomRight, kBottom, kBottomLeft, kLeft };

  const vesk::report::ReportPage* CurrentPage() const;
  QRectF BandRect(int band) const;
  QRectF CaptionRect(int band) const;
  QSizeF ContentSize() const;
  // The topmost object or band under a template point.
  vesk::report::ItemRef ItemAt(QPointF point) const;
  int BandAt(QPointF point) const;
  std::vector<std::pair<Handle, QRectF>> Handles() const;
  Handle HandleAt(QPointF widgetPoint) const;
  // The page without `excluded_`, drawn once for many frames.
  const QImage& Base();
  QImage ObjectImage(const vesk::report::ReportObject& object, const QRectF& rect) const;
  void Finish(const QRectF& rect);

  const vesk::report::Fr3Document& document_;
  int page_ = 0;
  double zoom_ = 1;
  vesk::report::ItemRef selection_;
  // Dragging: the handle (or moving), where it began and the item's rectangle then and now.
  bool dragging_ = false;
  Handle handle_ = kNoHandle;
  QPointF press_;
  QRectF start_rect_, drag_rect_;
  vesk::report::ItemRef excluded_;
  QImage base_;
  bool base_valid_ = false;
};

}  // namespace vesk::qt
