/*
 * Shows a prepared report page by page in a dialog. Prepare lays out the request's data and
 * rebuilds the outline and navigator range. UpdatePage is the single place that renders page_ at
 * zoom_, marks a search hit and syncs the spin box and outline. Navigation, zoom and search change
 * page_, zoom_ or the found position and then call UpdatePage. Page setup edits the engine
 * report's template and prepares again; export writes the prepared pages.
 */
#include "ui/qt/report_preview.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <stdexcept>

#include "print/fast_report_form.h"
#include "report/page_painter.h"

namespace vesk::qt {

namespace {

using vesk::report::ExportFormat;

// The export formats in the order the Export button offers them.
constexpr const char* kFormatTitles[] = {"PDF", "HTML", "XLS", "XML", "RTF", "BMP", "JPEG",
                                         "TIFF", "GIF", "SimpleText", "CSV", "TXT", "ODS", "ODT"};

// Runs in the constructor's initializer list, so any other report kind throws before a widget is
// built.
vesk::report::Fr3Report* EngineReport(vesk::report::Report* report) {
  auto* r = dynamic_cast<vesk::report::Fr3Report*>(report);
  if (r == nullptr) throw std::runtime_error("the report preview shows reports of the installed report engine only");
  return r;
}

QToolButton* AddButton(QToolBar* bar, const char* name, const QString& text) {
  auto* button = new QToolButton(bar);
  button->setObjectName(QLatin1String(name));
  button->setText(text);
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  bar->addWidget(button);
  return button;
}

}  // namespace

ReportPreview::ReportPreview(const vesk::ui::ReportPreviewRequest& request, QWidget* owner)
    : QDialog(owner), request_(request), report_(EngineReport(request.report)) {
  setObjectName(QStringLiteral("vesk_report_preview"));
  setWindowTitle(QString::fromStdString(request.caption));
  setWindowFlag(Qt::WindowMaximizeButtonHint);
  resize(900, 700);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  tools_ = new QToolBar(this);
  layout->addWidget(tools_);

  auto* splitter = new QSplitter(this);
  outline_ = new QListWidget(splitter);
  outline_->setObjectName(QStringLiteral("preview_outline_tree"));
  outline_->hide();
  scroll_ = new QScrollArea(splitter);
  scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  scroll_->setBackgroundRole(QPalette::Dark);
  canvas_ = new QLabel(scroll_);
  canvas_->setObjectName(QStringLiteral("preview_page"));
  scroll_->setWidget(canvas_);
  splitter->setStretchFactor(1, 1);
  layout->addWidget(splitter, 1);

  navigator_ = new QWidget(this);
  navigator_->setObjectName(QStringLiteral("preview_navigator_bar"));
  auto* nav = new QHBoxLayout(navigator_);
  auto navButton = [&](const char* name, const QString& text, auto target) {
    auto* b = new QToolButton(navigator_);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    // target is evaluated at click time on the dialog's current state. ShowPage clamps it, so "<"
    // on the first page stays there.
    connect(b, &QToolButton::clicked, this, [this, target] { ShowPage(target(*this)); });
    nav->addWidget(b);
  };
  navButton("preview_first", QStringLiteral("|<"), [](const ReportPreview&) { return 0; });
  navButton("preview_prior", QStringLiteral("<"), [](const ReportPreview& p) { return p.CurrentPage() - 1; });
  page_box_ = new QSpinBox(navigator_);
  page_box_->setObjectName(QStringLiteral("preview_page_number"));
  nav->addWidget(page_box_);
  page_count_ = new QLabel(navigator_);
  nav->addWidget(page_count_);
  navButton("preview_next", QStringLiteral(">"), [](const ReportPreview& p) { return p.CurrentPage() + 1; });
  navButton("preview_last", QStringLiteral(">|"), [](const ReportPreview& p) { return p.PageCount() - 1; });
  nav->addStretch();
  layout->addWidget(navigator_);
  // The spin box counts from 1 and pages from 0.
  connect(page_box_, &QSpinBox::valueChanged, this, [this](int n) { ShowPage(n - 1); });
  connect(outline_, &QListWidget::currentRowChanged, this, [this](int row) {
    // A row of -1, as when the list is cleared, is ignored.
    if (row >= 0) ShowPage(row);
  });

  BuildToolBar();
  // Prepare runs last because it fills widgets that are created above.
  Prepare();
}

ReportPreview::~ReportPreview() = default;

void ReportPreview::BuildToolBar() {
  connect(AddButton(tools_, "preview_print", QStringLiteral("Печать")), &QToolButton::clicked, this, [this] {
    try {
      // The print callback may be absent. Its exceptions become a warning rather than escaping the
      // slot.
      if (request_.print) request_.print();
    } catch (const std::exception& e) {
      QMessageBox::warning(this, windowTitle(), QStringLiteral("Ошибка при печати:\n") + QString::fromStdString(e.what()));
    }
  });
  connect(AddButton(tools_, "preview_export", QStringLiteral("Экспорт")), &QToolButton::clicked, this,
          &ReportPreview::Export);

  QToolButton* zoom = AddButton(tools_, "preview_zoom", QStringLiteral("Масштаб"));
  auto* zoomMenu = new QMenu(zoom);
  for (int percent : {50, 75, 100, 150, 200})
    zoomMenu->addAction(QStringLiteral("%1%").arg(percent), this, [this, percent] { SetZoom(percent / 100.0); });
  zoomMenu->addAction(QStringLiteral("По ширине страницы"), this, &ReportPreview::FitWidth);
  zoomMenu->addAction(QStringLiteral("Страница целиком"), this, &ReportPreview::FitPage);
  zoom->setMenu(zoomMenu);
  zoom->setPopupMode(QToolButton::InstantPopup);

  connect(AddButton(tools_, "preview_find", QStringLiteral("Найти")), &QToolButton::clicked, this, &ReportPreview::Find);
  QToolButton* outline = AddButton(tools_, "preview_outline", QStringLiteral("Структура"));
  outline->setCheckable(true);
  connect(outline, &QToolButton::toggled, outline_, &QWidget::setVisible);
  connect(AddButton(tools_, "preview_page_setup", QStringLiteral("Параметры страницы")), &QToolButton::clicked, this,
          &ReportPreview::PageSetup);

  QToolButton* toolsButton = AddButton(tools_, "preview_tools", QStringLiteral("Инструменты"));
  auto* toolsMenu = new QMenu(toolsButton);
  toolsMenu->addAction(QStringLiteral("Копировать страницу"), this,
                       [this] { QApplication::clipboard()->setImage(PageImage(page_, 1)); });
  toolsMenu->addAction(QStringLiteral("Сохранить страницу как изображение..."), this, [this] {
    const QString path = QFileDialog::getSaveFileName(this, windowTitle(), QString(), QStringLiteral("PNG (*.png)"));
    if (!path.isEmpty() && !PageImage(page_, 1).save(path, "PNG"))
      QMessageBox::warning(this, windowTitle(), QStringLiteral("Не удалось записать файл ") + path);
  });
  toolsButton->setMenu(toolsMenu);
  toolsButton->setPopupMode(QToolButton::InstantPopup);

  QToolButton* navigator = AddButton(tools_, "preview_navigator", QStringLiteral("Навигатор"));
  navigator->setCheckable(true);
  navigator->setChecked(true);
  connect(navigator, &QToolButton::toggled, navigator_, &QWidget::setVisible);
  connect(AddButton(tools_, "preview_quick_export", QStringLiteral("Быстрый экспорт")), &QToolButton::clicked, this,
          &ReportPreview::QuickExport);
}

void ReportPreview::Prepare() {
  // The pages come from the request's data each time, so a page setup change shows at once.
  prepared_ = report_->Prepare(request_.data);
  outline_->clear();
  for (int i = 0; i < PageCount(); ++i) outline_->addItem(QStringLiteral("Страница %1").arg(i + 1));
  page_box_->setRange(1, std::max(1, PageCount()));
  page_count_->setText(QStringLiteral("из %1").arg(PageCount()));
  // New pages invalidate the old match, so the search restarts.
  found_page_ = found_object_ = -1;
  // Keeps the current page where possible: page 7 of a new 5-page report becomes 4, and an empty
  // report gives 0.
  page_ = std::clamp(page_, 0, std::max(0, PageCount() - 1));
  UpdatePage();
}

void ReportPreview::ShowPage(int index) {
  if (PageCount() == 0) return;
  index = std::clamp(index, 0, PageCount() - 1);
  // Skips the redraw only when the page is unchanged, the canvas already holds a pixmap (a null
  // one has cache key 0) and the spin box agrees.
  if (index == page_ && canvas_->pixmap().cacheKey() != 0 && page_box_->value() == index + 1) return;
  page_ = index;
  UpdatePage();
}

void ReportPreview::SetZoom(double zoom) {
  zoom_ = std::clamp(zoom, 0.1, 8.0);
  UpdatePage();
}

void ReportPreview::FitWidth() {
  if (PageCount() == 0) return;
  // Leaves 20 pixels for frame and scroll bar: an 820-pixel viewport and an 800-wide page give
  // zoom 1.0.
  SetZoom((scroll_->viewport()->width() - 20) / prepared_.pages[page_].width);
}

void ReportPreview::FitPage() {
  if (PageCount() == 0) return;
  const auto& p = prepared_.pages[page_];
  // The smaller ratio wins, so the whole page fits both ways.
  SetZoom(std::min((scroll_->viewport()->width() - 20) / p.width, (scroll_->viewport()->height() - 20) / p.height));
}

QImage ReportPreview::PageImage(int index, double zoom) const {
  return vesk::report::PageImage(prepared_.pages.at(static_cast<std::size_t>(index)), zoom);
}

void ReportPreview::UpdatePage() {
  if (PageCount() == 0) {
    canvas_->setPixmap(QPixmap());
    canvas_->adjustSize();
    return;
  }
  QImage image = PageImage(page_, zoom_);
  // The mark is drawn on the rendered copy, scaled so the object's page coordinates line up.
  if (found_page_ == page_ && found_object_ >= 0) {
    QPainter painter(&image);
    painter.scale(zoom_, zoom_);
    painter.setPen(QPen(Qt::red, 2));
    painter.drawRect(prepared_.pages[page_].objects[found_object_].rect);
  }
  canvas_->setPixmap(QPixmap::fromImage(image));
  canvas_->adjustSize();
  // The blockers stop setValue and setCurrentRow from calling ShowPage again.
  const QSignalBlocker block(page_box_);
  page_box_->setValue(page_ + 1);
  const QSignalBlocker blockOutline(outline_);
  outline_->setCurrentRow(page_);
}

bool ReportPreview::FindText(const QString& text) {
  if (text.isEmpty() || PageCount() == 0) return false;
  if (text != last_find_) found_page_ = found_object_ = -1;
  last_find_ = text;
  const int pages = PageCount();
  // Start after the last match (or at the current page), wrap once round.
  int startPage = found_page_ >= 0 ? found_page_ : page_;
  int startObject = found_page_ >= 0 ? found_object_ + 1 : 0;
  // pages + 1 steps revisit the start page from its first object after wrapping: with 3 pages
  // starting at page 1, pages 1, 2, 0 and 1 are searched.
  for (int step = 0; step <= pages; ++step) {
    const int p = (startPage + step) % pages;
    const auto& objects = prepared_.pages[p].objects;
    for (int o = step == 0 ? startObject : 0; o < static_cast<int>(objects.size()); ++o)
      if (objects[o].text.contains(text, Qt::CaseInsensitive)) {
        found_page_ = p;
        found_object_ = o;
        page_ = p;
        UpdatePage();
        // Scrolls to the match's centre in zoomed pixels.
        scroll_->ensureVisible(qRound(objects[o].rect.center().x() * zoom_), qRound(objects[o].rect.center().y() * zoom_));
        return true;
      }
  }
  return false;
}

void ReportPreview::Find() {
  bool ok = false;
  const QString text =
      QInputDialog::getText(this, QStringLiteral("Найти"), QStringLiteral("Текст:"), QLineEdit::Normal, last_find_, &ok);
  // Cancel or an empty entry does nothing; the dialog is prefilled with the last search.
  if (ok && !text.isEmpty() && !FindText(text))
    QMessageBox::information(this, windowTitle(), QStringLiteral("Текст не найден: ") + text);
}

void ReportPreview::ApplyPageSetup(bool landscape, double left, double top, double right, double bottom) {
  for (auto& page : report_->Template().pages) {
    // Width and height swap only when the orientation changes, so applying the same orientation
    // twice keeps them.
    if (page.landscape != landscape) std::swap(page.paperWidth, page.paperHeight);
    page.landscape = landscape;
    page.leftMargin = left;
    page.topMargin = top;
    page.rightMargin = right;
    page.bottomMargin = bottom;
  }
  Prepare();
}

void ReportPreview::PageSetup() {
  // The dialog starts from the first page's values, and ApplyPageSetup writes them to every page.
  if (report_->Template().pages.empty()) return;
  const auto& first = report_->Template().pages.front();
  QDialog dialog(this);
  dialog.setObjectName(QStringLiteral("preview_page_setup_dialog"));
  dialog.setWindowTitle(QStringLiteral("Параметры страницы"));
  auto* form = new QFormLayout(&dialog);
  auto* landscape = new QCheckBox(QStringLiteral("Альбомная"), &dialog);
  landscape->setChecked(first.landscape);
  form->addRow(landscape);
  auto margin = [&](const QString& label, double value) {
    auto* box = new QDoubleSpinBox(&dialog);
    box->setRange(0, 100);
    box->setSuffix(QStringLiteral(" мм"));
    box->setValue(value);
    form->addRow(label, box);
    return box;
  };
  QDoubleSpinBox* left = margin(QStringLiteral("Левое поле"), first.leftMargin);
  QDoubleSpinBox* top = margin(QStringLiteral("Верхнее поле"), first.topMargin);
  QDoubleSpinBox* right = margin(QStringLiteral("Правое поле"), first.rightMargin);
  QDoubleSpinBox* bottom = margin(QStringLiteral("Нижнее поле"), first.bottomMargin);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  form->addRow(buttons);
  connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  if (dialog.exec() == QDialog::Accepted)
    ApplyPageSetup(landscape->isChecked(), left->value(), top->value(), right->value(), bottom->value());
}

bool ReportPreview::ExportTo(ExportFormat format, const QString& path) {
  try {
    // Writes the prepared pages as they stand, without laying out again.
    vesk::report::Fr3Report::Write(prepared_, format, path.toStdString());
    return true;
  } catch (const std::exception& e) {
    QMessageBox::warning(this, windowTitle(),
                         QStringLiteral("Ошибка экспорта файла ") + path + QStringLiteral(": ") + QString::fromStdString(e.what()));
    return false;
  }
}

void ReportPreview::Export() {
  QStringList names;
  for (const char* title : kFormatTitles) names << QLatin1String(title);
  bool ok = false;
  const QString chosen = QInputDialog::getItem(this, QStringLiteral("Экспорт"), QStringLiteral("Формат:"), names, 0, false, &ok);
  if (!ok) return;
  // The list title is upper-cased for the lookup, so "SimpleText" is sought as "SIMPLETEXT". A
  // format that is not found ends the export silently.
  const auto info = vesk::print::FindExportFormat(chosen.toUpper().toStdString());
  if (!info) return;
  const QString extension = QLatin1String(info->extension);
  // The suggested file name is the window title with the format's extension.
  const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Экспорт"), windowTitle() + QLatin1Char('.') + extension,
                                                    QStringLiteral("%1 (*.%2)").arg(chosen, extension));
  if (!path.isEmpty()) ExportTo(info->format, path);
}

void ReportPreview::QuickExport() {
  const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Быстрый экспорт"),
                                                    windowTitle() + QStringLiteral(".pdf"), QStringLiteral("PDF (*.pdf)"));
  // Skips the format choice and always writes PDF.
  if (!path.isEmpty()) ExportTo(ExportFormat::Pdf, path);
}

}  // namespace vesk::qt
