#include "ui/qt/qr_report_form.h"

#include <QAbstractScrollArea>
#include <QFontInfo>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>
#include <QWidget>

#include <memory>
#include <vector>

#include "print/qr_form.h"

namespace vesk::qt {

namespace {

bool IsPrintable(const QWidget* w) { return w->property(kQrPrintable).toBool(); }

// The widget `w` of the form, its place counted from the form's corner.
class WidgetElement : public vesk::print::QrElement {
 public:
  WidgetElement(QWidget* form, QWidget* widget) : form_(form), widget_(widget) {}

  AnsiString Name() const override { return widget_->objectName().toStdString(); }
  int Left() const override { return widget_->mapTo(form_, QPoint(0, 0)).x(); }
  int Top() const override { return widget_->mapTo(form_, QPoint(0, 0)).y(); }
  void SetLeft(int left) override { MoveTo(QPoint(left, Top())); }
  void SetTop(int top) override { MoveTo(QPoint(Left(), top)); }

  void SetMarked(bool marked) override {
    QPalette palette = widget_->palette();
    const QColor colour = marked ? QColor(Qt::red) : QColor(Qt::white);
    palette.setColor(QPalette::Window, colour);
    palette.setColor(QPalette::Base, colour);
    widget_->setPalette(palette);
    widget_->setAutoFillBackground(true);
    widget_->update();
  }

 private:
  void MoveTo(QPoint onForm) {
    QWidget* parent = widget_->parentWidget();
    widget_->move(parent == form_ ? onForm : parent->mapFrom(form_, onForm));
  }

  QWidget* form_;
  QWidget* widget_;
};

class WidgetForm : public vesk::print::QrReportForm, public QObject {
 public:
  explicit WidgetForm(QWidget* form) : QObject(form), form_(form) {}

  std::vector<vesk::print::QrElement*> Printables() override {
    std::vector<vesk::print::QrElement*> out;
    for (QWidget* w : Components())
      if (IsPrintable(w)) out.push_back(ElementOf(w));
    return out;
  }

  vesk::print::QrElement* FindComponent(std::string_view name) override {
    const QString wanted = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    for (QWidget* w : Components())
      if (w->objectName() == wanted) return ElementOf(w);
    return nullptr;
  }

  void SetCaption(std::string_view caption) override {
    form_->window()->setWindowTitle(QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())));
  }
  void ShowForEditing() override { form_->window()->showMaximized(); }
  void Hide() override { form_->window()->hide(); }

  vesk::print::QrScroll HorizontalScroll() const override { return ScrollOf(Qt::Horizontal); }
  vesk::print::QrScroll VerticalScroll() const override { return ScrollOf(Qt::Vertical); }
  void SetHorizontalScroll(int position) override {
    if (QScrollBar* bar = Bar(Qt::Horizontal)) bar->setValue(position);
  }
  void SetVerticalScroll(int position) override {
    if (QScrollBar* bar = Bar(Qt::Vertical)) bar->setValue(position);
  }

 private:
  // The form's named widgets in creation order, depth first.
  std::vector<QWidget*> Components() const {
    std::vector<QWidget*> out;
    for (QWidget* w : form_->findChildren<QWidget*>())
      if (!w->objectName().isEmpty()) out.push_back(w);
    return out;
  }

  vesk::print::QrElement* ElementOf(QWidget* w) {
    for (auto& e : elements_)
      if (e.first == w) return e.second.get();
    elements_.emplace_back(w, std::make_unique<WidgetElement>(form_, w));
    return elements_.back().second.get();
  }

  // The scroll area that shows the form, if any: the form's own, else the one
  // it sits in.
  QAbstractScrollArea* Area() const {
    if (auto* area = qobject_cast<QAbstractScrollArea*>(form_)) return area;
    for (QWidget* p = form_->parentWidget(); p != nullptr; p = p->parentWidget())
      if (auto* area = qobject_cast<QAbstractScrollArea*>(p)) return area;
    return nullptr;
  }
  QScrollBar* Bar(Qt::Orientation o) const {
    QAbstractScrollArea* area = Area();
    if (area == nullptr) return nullptr;
    return o == Qt::Horizontal ? area->horizontalScrollBar() : area->verticalScrollBar();
  }
  vesk::print::QrScroll ScrollOf(Qt::Orientation o) const {
    QScrollBar* bar = Bar(o);
    return bar ? vesk::print::QrScroll{bar->maximum(), bar->value()} : vesk::print::QrScroll{};
  }

  QWidget* form_;
  std::vector<std::pair<QWidget*, std::unique_ptr<WidgetElement>>> elements_;
};

constexpr const char* kAdapterName = "vesk_qr_report_form";

}  // namespace

vesk::print::QrReportForm* QrReportForm(QWidget* form) {
  if (form == nullptr) return nullptr;
  for (QObject* child : form->children())
    if (child->objectName() == QLatin1String(kAdapterName)) return dynamic_cast<WidgetForm*>(child);
  auto* adapter = new WidgetForm(form);  // owned by the widget
  adapter->setObjectName(QLatin1String(kAdapterName));
  return adapter;
}

bool PrintQrReportForm(QWidget* form, QPrinter& printer) {
  if (form == nullptr) return false;
  QPainter painter;
  if (!painter.begin(&printer)) return false;
  // Places are pixels at 96 dpi; the printer has its own resolution.
  const double scale = printer.resolution() / 96.0;
  painter.scale(scale, scale);
  for (QWidget* w : form->findChildren<QWidget*>()) {
    if (!IsPrintable(w)) continue;
    const QPoint at = w->mapTo(form, QPoint(0, 0));
    // Labels are drawn as text, so the printed page keeps real, selectable
    // text; anything else is painted as the widget paints itself.
    if (auto* label = qobject_cast<QLabel*>(w); label != nullptr && label->pixmap().isNull()) {
      // Point sizes would be read at the printer's resolution: fix the size
      // in the form's pixels, which the painter scales.
      QFont font = label->font();
      font.setPixelSize(QFontInfo(label->font()).pixelSize());
      painter.setFont(font);
      painter.setPen(label->palette().color(QPalette::WindowText));
      painter.drawText(QRect(at, label->size()), static_cast<int>(label->alignment()), label->text());
    } else {
      w->render(&painter, at, QRegion(), QWidget::DrawChildren);
    }
  }
  return painter.end();
}

}  // namespace vesk::qt
