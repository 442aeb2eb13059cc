/*
 * Draws one page of the template for editing and turns mouse, keyboard, Tab and drop input into
 * signals instead of document edits. Geometry is kept in template pixels, and ToWidget/FromWidget
 * convert by zoom and a fixed grey margin. The page without the dragged object is painted once
 * into a cached image, Base. paintEvent copies the exposed part of that image and adds the moving
 * object, the selection outline and handles. A press records the start; a move past a threshold
 * becomes a drag that updates drag_rect_; release or Finish emits the result and drops the cache.
 * DocumentChanged must follow every document change so the cache, size and selection match.
 */
#include "ui/qt/report_designer_surface.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <algorithm>
#include <cmath>

#include "report/page_painter.h"

namespace vesk::qt {

namespace {

using vesk::report::Band;
using vesk::report::BandKind;
using vesk::report::ItemRef;
using vesk::report::kPxPerMm;
using vesk::report::ReportObject;

constexpr int kMargin = 20;          // widget pixels of grey around the paper
constexpr double kCaption = 16;      // template pixels of a band's caption strip
constexpr double kHandle = 6;        // widget pixels of a sizing handle
constexpr double kDragThreshold = 3;  // widget pixels before a press becomes a drag
constexpr int kDotsPerMeter = 3780;  // 96 dpi: fonts in points come out as the engine draws them

// Groups band kinds into four caption colours: data bands, group bands, page and column bands, and
// every other kind.
QColor CaptionColor(BandKind kind) {
  switch (kind) {
    case BandKind::MasterData:
    case BandKind::DetailData:
    case BandKind::SubdetailData: return QColor(255, 228, 181);
    case BandKind::GroupHeader:
    case BandKind::GroupFooter: return QColor(200, 230, 201);
    case BandKind::PageHeader:
    case BandKind::PageFooter:
    case BandKind::ColumnHeader:
    case BandKind::ColumnFooter: return QColor(207, 226, 243);
    default: return QColor(225, 225, 232);
  }
}

// The physical size is the logical size times the device pixel ratio, never below 1×1, so an empty
// widget still gets a valid image. The dots-per-meter setting makes point-sized fonts come out at
// 96 dpi, as the engine draws them.
QImage NewImage(QSizeF size, qreal ratio) {
  QImage image((size * ratio).toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  image.setDotsPerMeterX(kDotsPerMeter);
  image.setDotsPerMeterY(kDotsPerMeter);
  return image;
}

// What the designer shows of an object: the engine's drawing of its template
// text, and a dotted outline where no frame marks its box.
void DrawObject(QPainter& painter, const ReportObject& object, const QRectF& rect) {
  // Wraps the single object in a throwaway prepared page so the designer uses the same painter as
  // the preview. A barcode with empty text shows its expression instead.
  vesk::report::PreparedPage page;
  page.objects.push_back({&object, rect,
                          object.kind == vesk::report::ObjectKind::Barcode && object.text.isEmpty() ? object.expression
                                                                                                      : object.text,
                          object.checked});
  vesk::report::PaintPage(painter, page);
  if (object.frame.typ == 0 && object.kind != vesk::report::ObjectKind::Line &&
      object.kind != vesk::report::ObjectKind::Shape) {
    painter.setPen(QPen(QColor(150, 150, 150), 0, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect);
  }
}

}  // namespace

DesignSurface::DesignSurface(const vesk::report::Fr3Document& document, QWidget* parent)
    : QWidget(parent), document_(document) {
  setObjectName(QStringLiteral("designer_surface"));
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  setAcceptDrops(true);
  // paintEvent covers every exposed pixel with the base image, so Qt need not clear the background
  // first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  DocumentChanged();
}

const vesk::report::ReportPage* DesignSurface::CurrentPage() const {
  const auto& pages = document_.Template().pages;
  // An out-of-range page gives null. BandRect does not check for it, so its callers test
  // CurrentPage first.
  return page_ >= 0 && page_ < static_cast<int>(pages.size()) ? &pages[static_cast<std::size_t>(page_)] : nullptr;
}

void DesignSurface::SetPage(int page) {
  // Re-selecting the current page returns early, so the selection survives.
  if (page == page_) return;
  page_ = page;
  selection_ = {};
  DocumentChanged();
}

void DesignSurface::SetZoom(double zoom) {
  // For example, 5 becomes 4 and 0.1 becomes 0.25.
  zoom_ = std::clamp(zoom, 0.25, 4.0);
  DocumentChanged();
}

void DesignSurface::SetSelection(ItemRef item) {
  selection_ = item;
  update();
}

void DesignSurface::DocumentChanged() {
  // Any change can alter what the cached page shows, so it is always redrawn on the next paint.
  base_valid_ = false;
  const auto* page = CurrentPage();
  const int bands = page ? static_cast<int>(page->bands.size()) : 0;
  // Drops a selection that no longer points into the current page, such as a deleted band or
  // object. A band selection with object -1 passes the size test because -1 is below any size.
  const bool valid = page && selection_.page == page_ && selection_.band >= 0 && selection_.band < bands &&
                     selection_.object < static_cast<int>(page->bands[static_cast<std::size_t>(selection_.band)].objects.size());
  if (!valid) selection_ = {};
  const QSizeF size = ContentSize() * zoom_;
  // A content size of 800 × 1100 at zoom 0.5 gives a 440 × 590 widget: 400 + 2·20 by 550 + 2·20.
  setFixedSize(qCeil(size.width()) + 2 * kMargin, qCeil(size.height()) + 2 * kMargin);
  update();
}

QSizeF DesignSurface::ContentSize() const {
  const auto* page = CurrentPage();
  if (!page) return {};
  double bottom = 0;
  for (const Band& b : page->bands) bottom = std::max(bottom, b.top + b.height);
  // The height is the paper's or, when the bands reach further, the top and bottom margins plus
  // the lowest band bottom, so bands past the paper are still drawn.
  return {page->WidthPx(), std::max(page->HeightPx(), (page->topMargin + page->bottomMargin) * kPxPerMm + bottom)};
}

QRectF DesignSurface::BandRect(int band) const {
  const auto* page = CurrentPage();
  const Band& b = page->bands.at(static_cast<std::size_t>(band));
  const double left = page->leftMargin * kPxPerMm;
  // Band tops count from the top margin, and every band spans the width between the left and right
  // margins. at() throws on a bad index.
  return {left, page->topMargin * kPxPerMm + b.top, page->WidthPx() - left - page->rightMargin * kPxPerMm, b.height};
}

QRectF DesignSurface::CaptionRect(int band) const {
  const QRectF r = BandRect(band);
  // The strip sits just above the band, outside its rectangle, so BandAt does not count it as part
  // of the band.
  return {r.left(), r.top() - kCaption, r.width(), kCaption};
}

QRectF DesignSurface::ItemRect(ItemRef item) const {
  // Items on another page, or with no band, give an empty rectangle. Object coordinates are
  // relative to their band's top left corner.
  if (item.page != page_ || item.band < 0 || !CurrentPage()) return {};
  const QRectF band = BandRect(item.band);
  if (!item.IsObject()) return band;
  const ReportObject& o = document_.ObjectAt(item);
  return {band.left() + o.left, band.top() + o.top, o.width, o.height};
}

// Template (100, 50) at zoom 2 lands at widget (220, 120); FromWidget reverses this exactly.
QPointF DesignSurface::ToWidget(QPointF point) const { return point * zoom_ + QPointF(kMargin, kMargin); }
QPointF DesignSurface::FromWidget(QPointF point) const { return (point - QPointF(kMargin, kMargin)) / zoom_; }

int DesignSurface::BandAt(QPointF point) const {
  const auto* page = CurrentPage();
  if (!page) return -1;
  // Scans from the last band to the first, so where rectangles overlap the later band wins.
  for (int b = static_cast<int>(page->bands.size()) - 1; b >= 0; --b)
    if (BandRect(b).contains(point)) return b;
  return -1;
}

ItemRef DesignSurface::ItemAt(QPointF point) const {
  const auto* page = CurrentPage();
  if (!page) return {};
  // Three widget pixels expressed in template pixels, so the hit margin looks the same at every
  // zoom.
  const double slack = 3 / zoom_;  // lines have no height
  for (int b = static_cast<int>(page->bands.size()) - 1; b >= 0; --b) {
    const auto& objects = page->bands[static_cast<std::size_t>(b)].objects;
    // Objects are tried before bands, last first, because Base draws them in order and the last is
    // on top.
    for (int o = static_cast<int>(objects.size()) - 1; o >= 0; --o)
      if (ItemRect({page_, b, o}).adjusted(-slack, -slack, slack, slack).contains(point)) return {page_, b, o};
  }
  // Falls back to a band, counting its caption strip, and returns an empty ItemRef over bare paper
  // or margin.
  for (int b = static_cast<int>(page->bands.size()) - 1; b >= 0; --b)
    if (CaptionRect(b).contains(point) || BandRect(b).contains(point)) return {page_, b, -1};
  return {};
}

std::vector<std::pair<DesignSurface::Handle, QRectF>> DesignSurface::Handles() const {
  std::vector<std::pair<Handle, QRectF>> out;
  if (selection_.band < 0) return out;
  // While dragging, the handles follow drag_rect_ rather than the stored geometry. The result is
  // in widget pixels.
  const QRectF r(ToWidget((dragging_ ? drag_rect_ : ItemRect(selection_)).topLeft()),
                 ToWidget((dragging_ ? drag_rect_ : ItemRect(selection_)).bottomRight()));
  const auto at = [](QPointF c) { return QRectF(c.x() - kHandle / 2, c.y() - kHandle / 2, kHandle, kHandle); };
  // A band can only change height, so it gets only the bottom handle.
  if (!selection_.IsObject()) {
    out.emplace_back(kBottom, at(QPointF(r.center().x(), r.bottom())));
    return out;
  }
  // Pushed in the enum's order, so each handle's value also indexes the cursor table in
  // mouseMoveEvent.
  out.emplace_back(kTopLeft, at(r.topLeft()));
  out.emplace_back(kTop, at(QPointF(r.center().x(), r.top())));
  out.emplace_back(kTopRight, at(r.topRight()));
  out.emplace_back(kRight, at(QPointF(r.right(), r.center().y())));
  out.emplace_back(kBottomRight, at(r.bottomRight()));
  out.emplace_back(kBottom, at(QPointF(r.center().x(), r.bottom())));
  out.emplace_back(kBottomLeft, at(r.bottomLeft()));
  out.emplace_back(kLeft, at(QPointF(r.left(), r.center().y())));
  return out;
}

DesignSurface::Handle DesignSurface::HandleAt(QPointF widgetPoint) const {
  for (const auto& [handle, rect] : Handles())
    if (rect.adjusted(-1, -1, 1, 1).contains(widgetPoint)) return handle;
  return kNoHandle;
}

const QImage& DesignSurface::Base() {
  // Rebuilt only after base_valid_ is cleared, so repaints during a drag copy pixels instead of
  // drawing every object again.
  if (base_valid_) return base_;
  base_ = NewImage(size(), devicePixelRatioF());
  base_.fill(QColor(150, 150, 155));
  const auto* page = CurrentPage();
  if (page) {
    QPainter p(&base_);
    // Translating before scaling keeps the margin in widget pixels while everything after it is
    // drawn in template pixels.
    p.translate(kMargin, kMargin);
    p.scale(zoom_, zoom_);
    const QSizeF paper = ContentSize();
    // The shadow is filled before the paper so the paper covers all of it except a 4-pixel offset
    // edge.
    p.fillRect(QRectF(QPointF(4, 4), paper), QColor(110, 110, 115));
    p.fillRect(QRectF(QPointF(0, 0), paper), Qt::white);
    p.setPen(QPen(QColor(200, 200, 210), 0, Qt::DashLine));
    // The dashed rectangle marks the page margins down to the extended content height.
    p.drawRect(QRectF(page->leftMargin * kPxPerMm, page->topMargin * kPxPerMm,
                      page->WidthPx() - (page->leftMargin + page->rightMargin) * kPxPerMm,
                      paper.height() - (page->topMargin + page->bottomMargin) * kPxPerMm));
    QFont captionFont(QStringLiteral("Arial"));
    captionFont.setPointSizeF(7);
    for (int b = 0; b < static_cast<int>(page->bands.size()); ++b) {
      const Band& band = page->bands[static_cast<std::size_t>(b)];
      const QRectF area = BandRect(b), caption = CaptionRect(b);
      p.fillRect(area, QColor(250, 250, 253));
      p.setPen(QPen(QColor(190, 190, 200), 0));
      p.drawRect(area);
      p.fillRect(caption, CaptionColor(band.kind));
      p.setPen(Qt::black);
      p.setFont(captionFont);
      QString title = band.name;
      if (!band.dataSetName.isEmpty()) title += QStringLiteral(": ") + band.dataSetName;
      p.drawText(caption.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, title);
    }
    // Objects are drawn in a second pass after every band background, so an object reaching into a
    // later band is not painted over. excluded_ is left out because paintEvent draws it at its
    // dragged place.
    for (int b = 0; b < static_cast<int>(page->bands.size()); ++b) {
      const auto& objects = page->bands[static_cast<std::size_t>(b)].objects;
      for (int o = 0; o < static_cast<int>(objects.size()); ++o)
        if (ItemRef{page_, b, o} != excluded_) DrawObject(p, objects[static_cast<std::size_t>(o)], ItemRect({page_, b, o}));
    }
  }
  base_valid_ = true;
  return base_;
}

QImage DesignSurface::ObjectImage(const ReportObject& object, const QRectF& rect) const {
  // A 2-pixel border keeps the dotted outline and frame edges from being clipped. The extra pixel
  // covers rounding of the scaled size.
  const QRectF box = rect.adjusted(-2, -2, 2, 2);
  QImage image = NewImage(box.size() * zoom_ + QSizeF(1, 1), devicePixelRatioF());
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.scale(zoom_, zoom_);
  // Scaling first and then translating by the box corner maps the box's top left to the image
  // origin. paintEvent offsets the image by the same 2 pixels.
  p.translate(-box.topLeft());
  DrawObject(p, object, rect);
  return image;
}

void DesignSurface::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  const QImage& base = Base();
  const qreal ratio = base.devicePixelRatio();
  const QRect exposed = event->rect();
  // The source rectangle is in physical pixels, so the exposed logical rectangle is multiplied by
  // the image's pixel ratio.
  p.drawImage(exposed, base, QRectF(exposed.topLeft() * ratio, exposed.size() * ratio));
  if (selection_.band < 0) return;
  const QRectF rect = dragging_ ? drag_rect_ : ItemRect(selection_);
  // The base omits the dragged object, so it is drawn here at the dragged size. A pure move keeps
  // the size it started with.
  if (dragging_ && selection_.IsObject()) {
    ReportObject moved = document_.ObjectAt(selection_);
    moved.width = drag_rect_.width();
    moved.height = drag_rect_.height();
    p.drawImage(ToWidget(drag_rect_.topLeft() - QPointF(2, 2)), ObjectImage(moved, drag_rect_));
  }
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(QPen(QColor(0, 90, 200), 1, selection_.IsObject() ? Qt::SolidLine : Qt::DashLine));
  p.setBrush(Qt::NoBrush);
  p.drawRect(QRectF(ToWidget(rect.topLeft()), ToWidget(rect.bottomRight())));
  p.setBrush(QColor(0, 90, 200));
  for (const auto& [handle, box] : Handles()) p.drawRect(box);
}

void DesignSurface::mousePressEvent(QMouseEvent* event) {
  setFocus(Qt::MouseFocusReason);
  // The right and middle buttons only take focus; selection and dragging use the left button
  // alone.
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  handle_ = HandleAt(event->position());
  // A press on a handle keeps the selection and prepares a resize; elsewhere the hit item becomes
  // the selection. SelectionChanged is emitted only when that actually changes it.
  if (handle_ == kNoHandle) {
    const ItemRef hit = ItemAt(FromWidget(event->position()));
    if (hit != selection_) {
      selection_ = hit;
      update();
      emit SelectionChanged(selection_);
    }
  }
  // Recorded on every left press, even over empty paper, and a drag begins only once
  // mouseMoveEvent passes the threshold.
  press_ = FromWidget(event->position());
  start_rect_ = drag_rect_ = ItemRect(selection_);
  dragging_ = false;
}

void DesignSurface::mouseMoveEvent(QMouseEvent* event) {
  // Hovering, or holding the button with nothing selected, only sets the cursor for the handle
  // underneath.
  if (!(event->buttons() & Qt::LeftButton) || selection_.band < 0) {
    static const Qt::CursorShape shapes[] = {Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor, Qt::SizeHorCursor,
                                             Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor, Qt::SizeHorCursor};
    const Handle h = HandleAt(event->position());
    setCursor(h == kNoHandle ? Qt::ArrowCursor : shapes[h]);
    return;
  }
  const QPointF delta = FromWidget(event->position()) - press_;
  if (!dragging_) {
    // Both axes must stay under 3 widget pixels to count as a click: at zoom 2, a move of 1.2
    // template pixels is 2.4 widget pixels and is still ignored.
    if (std::abs(delta.x()) * zoom_ < kDragThreshold && std::abs(delta.y()) * zoom_ < kDragThreshold) return;
    dragging_ = true;
    if (selection_.IsObject()) {
      // The object is excluded from the page and the cache is dropped, so the next paint shows the
      // page without it and the moving copy on top.
      excluded_ = selection_;
      base_valid_ = false;
    }
  }
  QRectF r = start_rect_;
  if (handle_ == kNoHandle) {
    // A band can only move up or down.
    r.translate(selection_.IsObject() ? delta.x() : 0, delta.y());
  } else {
    // Each edge is clamped against the opposite one, so the rectangle can shrink to zero width or
    // height but never invert.
    if (handle_ == kTopLeft || handle_ == kLeft || handle_ == kBottomLeft) r.setLeft(std::min(r.right(), r.left() + delta.x()));
    if (handle_ == kTopRight || handle_ == kRight || handle_ == kBottomRight) r.setRight(std::max(r.left(), r.right() + delta.x()));
    if (handle_ == kTopLeft || handle_ == kTop || handle_ == kTopRight) r.setTop(std::min(r.bottom(), r.top() + delta.y()));
    if (handle_ == kBottomLeft || handle_ == kBottom || handle_ == kBottomRight) r.setBottom(std::max(r.top(), r.bottom() + delta.y()));
  }
  const QRectF before = drag_rect_;
  drag_rect_ = r;
  // Repaints the union of the old and new rectangles, with room for outline and handles, so the
  // previous drawing is erased.
  const QRectF changed = before.united(r).adjusted(-4, -4, 4, 4);
  update(QRectF(ToWidget(changed.topLeft()), ToWidget(changed.bottomRight())).toAlignedRect().adjusted(-kHandle, -kHandle, kHandle, kHandle));
}

void DesignSurface::mouseReleaseEvent(QMouseEvent* event) {
  // A release without a drag was a plain click, which mousePressEvent has already handled.
  if (event->button() != Qt::LeftButton || !dragging_) return QWidget::mouseReleaseEvent(event);
  Finish(drag_rect_);
}

void DesignSurface::Finish(const QRectF& rect) {
  // The drag state is cleared and the cache restored before emitting, so the surface repaints with
  // the stored geometry until the document changes.
  dragging_ = false;
  handle_ = kNoHandle;
  excluded_ = {};
  base_valid_ = false;
  update();
  // A drag that ends where it began emits nothing.
  if (rect == start_rect_) return;
  if (selection_.IsObject()) {
    // An object goes to the band under its new top left corner, or stays in its own band when that
    // corner is over no band. The rectangle is sent relative to that band.
    int band = BandAt(rect.topLeft());
    if (band < 0) band = selection_.band;
    emit BoundsEdited(selection_, rect.translated(-BandRect(band).topLeft()), band, false);
  } else {
    // A band's top is sent relative to the top margin, the base that BandRect adds back.
    const double top = rect.top() - CurrentPage()->topMargin * kPxPerMm;
    emit BoundsEdited(selection_, QRectF(0, top, rect.width(), rect.height()), selection_.band, false);
  }
}

void DesignSurface::keyPressEvent(QKeyEvent* event) {
  int dx = 0, dy = 0;
  switch (event->key()) {
    case Qt::Key_Left: dx = -1; break;
    case Qt::Key_Right: dx = 1; break;
    case Qt::Key_Up: dy = -1; break;
    case Qt::Key_Down: dy = 1; break;
    default: return QWidget::keyPressEvent(event);
  }
  // Arrow steps are one template pixel. They do nothing with no selection or during a mouse drag.
  if (selection_.band < 0 || dragging_) return;
  const bool size = event->modifiers() & Qt::ShiftModifier;
  if (selection_.IsObject()) {
    const ReportObject& o = document_.ObjectAt(selection_);
    // With Shift the size changes, clamped at zero; otherwise the position moves.
    const QRectF r = size ? QRectF(o.left, o.top, std::max(0.0, o.width + dx), std::max(0.0, o.height + dy))
                          : QRectF(o.left + dx, o.top + dy, o.width, o.height);
    emit BoundsEdited(selection_, r, selection_.band, true);
  } else if (dy != 0) {
    const Band& b = document_.BandAt(selection_);
    const QRectF r = size ? QRectF(0, b.top, 0, std::max(0.0, b.height + dy)) : QRectF(0, b.top + dy, 0, b.height);
    emit BoundsEdited(selection_, r, selection_.band, true);
  }
}

// Tab and Shift+Tab walk the page's bands and objects in the template's order.
bool DesignSurface::focusNextPrevChild(bool next) {
  const auto* page = CurrentPage();
  // Without bands, Tab moves focus as usual instead of cycling the selection.
  if (!page || page->bands.empty()) return QWidget::focusNextPrevChild(next);
  std::vector<ItemRef> order;
  for (int b = 0; b < static_cast<int>(page->bands.size()); ++b) {
    order.push_back({page_, b, -1});
    for (int o = 0; o < static_cast<int>(page->bands[static_cast<std::size_t>(b)].objects.size()); ++o)
      order.push_back({page_, b, o});
  }
  const auto at = std::find(order.begin(), order.end(), selection_);
  const auto count = static_cast<std::ptrdiff_t>(order.size());
  // Wraps by modulo: with 5 entries, next from index 4 gives (4 + 1 + 5) % 5 = 0, and previous
  // from 0 gives 4. A selection not in the list starts at the first or last entry.
  std::ptrdiff_t index = at == order.end() ? (next ? 0 : count - 1) : (at - order.begin() + (next ? 1 : -1) + count) % count;
  selection_ = order[static_cast<std::size_t>(index)];
  update();
  emit SelectionChanged(selection_);
  // Returning true keeps focus on the surface.
  return true;
}

void DesignSurface::dragEnterEvent(QDragEnterEvent* event) {
  // Other payloads are left unaccepted, so nothing else can be dropped here.
  if (event->mimeData()->hasFormat(QLatin1String(kFieldMimeType))) event->acceptProposedAction();
}

void DesignSurface::dragMoveEvent(QDragMoveEvent* event) {
  // Only a band's body accepts the drop; its caption strip and the bare paper do not.
  if (BandAt(FromWidget(event->position())) >= 0)
    event->acceptProposedAction();
  else
    event->ignore();
}

void DesignSurface::dropEvent(QDropEvent* event) {
  const QPointF at = FromWidget(event->position());
  const int band = BandAt(at);
  const QStringList parts = QString::fromUtf8(event->mimeData()->data(QLatin1String(kFieldMimeType))).split(u'\n');
  // The payload must split into exactly a dataset and a field name.
  if (band < 0 || parts.size() != 2) return event->ignore();
  event->acceptProposedAction();
  // The drop point is sent in band pixels from the band's top left corner.
  emit FieldDropped({page_, band, -1}, at - BandRect(band).topLeft(), parts[0], parts[1]);
}

}  // namespace vesk::qt
