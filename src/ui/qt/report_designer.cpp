/*
 * Main window of the report designer. It owns the Fr3Document and wires a design surface, page
 * tabs, a live preview tab, a data tree and an object inspector around it. Every change goes
 * through Edit, which snapshots the document bytes and the selection before and after the change.
 * On an exception Edit restores the snapshot and reports the error; it pushes a DocumentEdit onto
 * the undo stack only when the bytes changed. Both paths end in Refresh, which brings all the
 * views back in line with the document. In setup mode only geometry can change, and closing with
 * unsaved changes asks to save before Closed is emitted.
 */
#include "ui/qt/report_designer.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDockWidget>
#include <QMenu>
#include <QMessageBox>
#include <QScrollArea>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUndoStack>
#include <QVBoxLayout>
#include <exception>

#include "report/fr3_names.h"
#include "ui/qt/report_designer_commands.h"
#include "ui/qt/report_designer_data_tree.h"
#include "ui/qt/report_designer_inspector.h"
#include "ui/qt/report_designer_preview.h"
#include "ui/qt/report_designer_surface.h"

namespace vesk::qt {

namespace {

using vesk::report::BandKind;
using vesk::report::Fr3Document;
using vesk::report::ItemRef;
using vesk::report::kPxPerMm;
using vesk::report::ObjectKind;

// Keyboard moves pass this to Edit as their merge id, while mouse moves pass -1, so the two kinds
// never share an id.
constexpr int kKeyboardStep = 1;  // merge id of the arrow keys' steps

// One entry of the band menu: its kind and the menu caption.
struct BandChoice {
  BandKind kind;
  const char* title;
};

// Menu order. Each action's object name is "designer_band_" plus the kind's name prefix.
constexpr BandChoice kBandChoices[] = {
    {BandKind::ReportTitle, "Заголовок отчёта"},   {BandKind::ReportSummary, "Подвал отчёта"},
    {BandKind::PageHeader, "Заголовок страницы"},  {BandKind::PageFooter, "Подвал страницы"},
    {BandKind::ColumnHeader, "Заголовок колонки"}, {BandKind::ColumnFooter, "Подвал колонки"},
    {BandKind::MasterData, "Данные 1 уровня"},     {BandKind::DetailData, "Данные 2 уровня"},
    {BandKind::SubdetailData, "Данные 3 уровня"},  {BandKind::Header, "Заголовок данных"},
    {BandKind::Footer, "Подвал данных"},           {BandKind::GroupHeader, "Заголовок группы"},
    {BandKind::GroupFooter, "Подвал группы"},      {BandKind::Child, "Дочерний бэнд"},
    {BandKind::Overlay, "Фон страницы"},
};

// One object tool: `name` is the action's object name and the key that Command looks up.
struct ObjectChoice {
  ObjectKind kind;
  const char* name;
  const char* title;
  QSizeF size;  // template pixels
};

// A line is created with zero height; the other sizes set the new object's rectangle in AddObject.
const ObjectChoice kObjectChoices[] = {
    {ObjectKind::Memo, "designer_add_memo", "Текст", {94.48825, 18.89765}},
    {ObjectKind::Line, "designer_add_line", "Линия", {94.48825, 0}},
    {ObjectKind::Shape, "designer_add_shape", "Фигура", {37.7953, 37.7953}},
    {ObjectKind::Picture, "designer_add_picture", "Рисунок", {37.7953, 37.7953}},
    {ObjectKind::CheckBox, "designer_add_checkbox", "Флажок", {15.11812, 15.11812}},
};


}  // namespace

// Builds the design tab (scrolled surface above bottom page tabs) and the preview tab, then the
// two docks. The constructor then connects the signals and adds the commands.
ReportDesigner::ReportDesigner(Fr3Document document, DesignerOptions options, QWidget* owner)
    : QMainWindow(owner, Qt::Window), document_(std::move(document)), options_(std::move(options)), undo_(new QUndoStack(this)) {
  setObjectName(QStringLiteral("vesk_report_designer"));
  setWindowTitle(options_.caption);
  resize(1200, 800);

  QStringList dataSets;
  for (const auto& set : options_.data) dataSets << QString::fromStdString(set.name);

  tabs_ = new QTabWidget(this);
  tabs_->setObjectName(QStringLiteral("designer_tabs"));
  auto* design = new QWidget(tabs_);
  auto* designLayout = new QVBoxLayout(design);
  designLayout->setContentsMargins(0, 0, 0, 0);
  designLayout->setSpacing(0);
  pages_ = new QTabBar(design);
  pages_->setObjectName(QStringLiteral("designer_pages"));
  pages_->setShape(QTabBar::RoundedSouth);
  auto* scroll = new QScrollArea(design);
  scroll->setObjectName(QStringLiteral("designer_scroll"));
  scroll->setBackgroundRole(QPalette::Dark);
  surface_ = new DesignSurface(document_, scroll);
  scroll->setWidget(surface_);
  designLayout->addWidget(scroll, 1);
  designLayout->addWidget(pages_);
  tabs_->addTab(design, QStringLiteral("Дизайн"));
  preview_ = new LivePreview(options_.data, tabs_);
  tabs_->addTab(preview_, QStringLiteral("Просмотр"));
  setCentralWidget(tabs_);

  data_tree_ = new DataTree(options_.data);
  auto* dataDock = new QDockWidget(QStringLiteral("Данные"), this);
  dataDock->setObjectName(QStringLiteral("designer_data_dock"));
  dataDock->setWidget(data_tree_);
  addDockWidget(Qt::LeftDockWidgetArea, dataDock);

  inspector_ = new ObjectInspector(
      document_, dataSets, [this](const QString& label, const ObjectInspector::Change& change) {
        const ItemRef item = Selection();
        Edit(label, [&](Fr3Document& doc) {
          change(doc, item);
          return item;
        });
      });
  // In setup mode the inspector offers only position and size.
  inspector_->SetGeometryOnly(options_.setupMode);
  auto* inspectorDock = new QDockWidget(QStringLiteral("Инспектор"), this);
  inspectorDock->setObjectName(QStringLiteral("designer_inspector_dock"));
  inspectorDock->setWidget(inspector_);
  addDockWidget(Qt::RightDockWidgetArea, inspectorDock);
  resizeDocks({dataDock, inspectorDock}, {180, 360}, Qt::Horizontal);

  for (const auto& page : document_.Template().pages) pages_->addTab(page.name);
  connect(pages_, &QTabBar::currentChanged, this, &ReportDesigner::ShowPage);
  connect(surface_, &DesignSurface::SelectionChanged, this, [this](ItemRef item) {
    inspector_->Show(item);
    ShowStatus(item);
  });
  // Reports drags and arrow-key moves; `band` is the band under the object's new place.
  connect(surface_, &DesignSurface::BoundsEdited, this, [this](ItemRef item, QRectF rect, int band, bool keyboard) {
    if (options_.setupMode && item.IsObject() && band != item.band) {
      // The adjustments keep an object's place in its own band: it stays
      // there, where the user put it.
      rect.translate(surface_->ItemRect({item.page, band, -1}).topLeft() - surface_->ItemRect(item.Band()).topLeft());
      band = item.band;
    }
    Edit(keyboard ? QStringLiteral("Сдвиг клавишами") : QStringLiteral("Перемещение"), [&](Fr3Document& doc) {
      ItemRef placed = item;
      // MoveToBand returns the object's new reference, and the bounds are set on that.
      if (item.IsObject() && band != item.band) placed = doc.MoveToBand(item, {item.page, band, -1}, rect.topLeft());
      doc.SetBounds(placed, rect);
      return placed;
    }, keyboard ? kKeyboardStep : -1);
  });
  connect(surface_, &DesignSurface::FieldDropped, this, [this](ItemRef band, QPointF at, const QString& dataSet, const QString& field) {
    // Setup mode cannot add objects, so dropped fields are ignored.
    if (options_.setupMode) return;
    Edit(QStringLiteral("Поле ") + field, [&](Fr3Document& doc) { return doc.AddFieldMemo(band, at, dataSet, field); });
  });
  // Switching to the preview tab lays out a stale preview.
  connect(tabs_, &QTabWidget::currentChanged, this, [this] { RefreshPreviewSoon(); });

  BuildCommands();
  statusBar()->setObjectName(QStringLiteral("designer_status"));
  ShowStatus({});
  surface_->setFocus();
}

// takeCentralWidget gives the tabs back to this code, so the delete also removes the surface and
// the preview.
ReportDesigner::~ReportDesigner() {
  // The views read the document, which goes before the window's children do:
  // they go first, so that nothing they do on the way reads it.
  for (QDockWidget* dock : findChildren<QDockWidget*>(Qt::FindDirectChildrenOnly)) delete dock;
  delete takeCentralWidget();
}

// Every action is also added to the window, so its shortcut works wherever focus is inside it.
// Command later finds each one by object name.
void ReportDesigner::BuildCommands() {
  auto* bar = addToolBar(QStringLiteral("Отчёт"));
  bar->setObjectName(QStringLiteral("designer_toolbar"));
  bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  auto command = [this](const char* name, const QString& text, QKeySequence key = {}) {
    auto* action = new QAction(text, this);
    action->setObjectName(QLatin1String(name));
    if (!key.isEmpty()) action->setShortcut(key);
    addAction(action);
    return action;
  };

  QAction* save = command("designer_save", options_.setupMode ? QStringLiteral("Сохранить настройки") : QStringLiteral("Сохранить"),
                          QKeySequence::Save);
  connect(save, &QAction::triggered, this, &ReportDesigner::Save);
  bar->addAction(save);
  bar->addSeparator();

  // Fixed captions, the step in the tool tip: the tool bar keeps its width.
  QAction* undo = command("designer_undo", QStringLiteral("Отменить"), QKeySequence::Undo);
  QAction* redo = command("designer_redo", QStringLiteral("Повторить"), QKeySequence::Redo);
  // Ctrl+Y is added next to the platform's redo key.
  redo->setShortcuts({QKeySequence::Redo, QKeySequence(Qt::CTRL | Qt::Key_Y)});
  // Both start disabled and follow the undo stack's canUndo/canRedo signals.
  undo->setEnabled(false);
  redo->setEnabled(false);
  connect(undo, &QAction::triggered, undo_, &QUndoStack::undo);
  connect(redo, &QAction::triggered, undo_, &QUndoStack::redo);
  connect(undo_, &QUndoStack::canUndoChanged, undo, &QAction::setEnabled);
  connect(undo_, &QUndoStack::canRedoChanged, redo, &QAction::setEnabled);
  connect(undo_, &QUndoStack::undoTextChanged, undo, [undo](const QString& step) { undo->setToolTip(QStringLiteral("Отменить: ") + step); });
  connect(undo_, &QUndoStack::redoTextChanged, redo, [redo](const QString& step) { redo->setToolTip(QStringLiteral("Повторить: ") + step); });
  bar->addAction(undo);
  bar->addAction(redo);
  bar->addSeparator();

  auto* bandButton = new QToolButton(bar);
  bandButton->setObjectName(QStringLiteral("designer_add_band"));
  bandButton->setText(QStringLiteral("Бэнд"));
  bandButton->setPopupMode(QToolButton::InstantPopup);
  auto* bandMenu = new QMenu(bandButton);
  for (const BandChoice& choice : kBandChoices) {
    const QByteArray name = "designer_band_" + vesk::report::NamePrefix(choice.kind).toLatin1();
    QAction* action = command(name.constData(), QString::fromUtf8(choice.title));
    connect(action, &QAction::triggered, this, [this, kind = choice.kind] { AddBand(kind); });
    bandMenu->addAction(action);
  }
  bandButton->setMenu(bandMenu);
  bar->addWidget(bandButton);
  for (const ObjectChoice& choice : kObjectChoices) {
    QAction* action = command(choice.name, QString::fromUtf8(choice.title));
    connect(action, &QAction::triggered, this, [this, kind = choice.kind] { AddObject(kind); });
    bar->addAction(action);
  }
  // Moved from the window onto the surface: with the widget-with-children context, Delete acts
  // only while the surface or its children have focus.
  QAction* remove = command("designer_delete", QStringLiteral("Удалить"), QKeySequence::Delete);
  remove->setShortcutContext(Qt::WidgetWithChildrenShortcut);  // Delete in the inspector's fields edits text
  removeAction(remove);
  surface_->addAction(remove);
  connect(remove, &QAction::triggered, this, &ReportDesigner::DeleteSelection);
  bar->addAction(remove);
  bar->addSeparator();

  auto* zoom = new QComboBox(bar);
  zoom->setObjectName(QStringLiteral("designer_zoom"));
  // Each item's data is the zoom factor. Index 2 is 100%, and it is set before connecting, so
  // startup makes no SetZoom call.
  for (int percent : {50, 75, 100, 150, 200}) zoom->addItem(QStringLiteral("%1%").arg(percent), percent / 100.0);
  zoom->setCurrentIndex(2);
  connect(zoom, &QComboBox::currentIndexChanged, this, [this, zoom](int i) { surface_->SetZoom(zoom->itemData(i).toDouble()); });
  bar->addWidget(zoom);
  QAction* preview = command("designer_preview", QStringLiteral("Просмотр"), QKeySequence(Qt::CTRL | Qt::Key_P));
  // Ctrl+P toggles between the design and preview tabs.
  connect(preview, &QAction::triggered, this, [this] { tabs_->setCurrentIndex(tabs_->currentIndex() == 0 ? 1 : 0); });
  bar->addAction(preview);

  // Setup mode turns off everything that adds or removes items, and dragging fields from the data
  // tree.
  if (options_.setupMode) {
    for (QAction* a : bandMenu->actions()) a->setEnabled(false);
    bandButton->setEnabled(false);
    for (const ObjectChoice& choice : kObjectChoices) Command(choice.name)->setEnabled(false);
    remove->setEnabled(false);
    data_tree_->setDragEnabled(false);
  }
}

// nullptr for an unknown name; the setup-mode loop above relies on every object tool's name being
// registered.
QAction* ReportDesigner::Command(const char* name) const { return findChild<QAction*>(QLatin1String(name)); }

ItemRef ReportDesigner::Selection() const { return surface_->Selection(); }

void ReportDesigner::Select(ItemRef item) {
  // A negative page leaves the shown page as it is.
  if (item.page >= 0 && item.page != surface_->Page()) ShowPage(item.page);
  surface_->SetSelection(item);
  inspector_->Show(item);
  ShowStatus(item);
}

void ReportDesigner::ShowPage(int page) {
  // Out-of-range pages are ignored. Blocking the tab bar's signals keeps setCurrentIndex from
  // calling ShowPage again, and the selection is cleared.
  if (page < 0 || page >= static_cast<int>(document_.Template().pages.size())) return;
  const QSignalBlocker block(pages_);
  pages_->setCurrentIndex(page);
  surface_->SetPage(page);
  inspector_->Show({});
  ShowStatus({});
}

// Returns false when the change threw. The document and selection are then put back as they were,
// and the error is shown.
bool ReportDesigner::Edit(const QString& label, const std::function<ItemRef(Fr3Document&)>& change, int mergeId) {
  DesignState before{document_.Write(), Selection()};
  ItemRef selected;
  try {
    selected = change(document_);
    // Parsing the template again throws on bytes the engine cannot read, so such a change is
    // rolled back like any failure.
    document_.Template();  // what the engine cannot read is no edit
  } catch (const std::exception& e) {
    document_.Restore(before.bytes);
    Refresh(before.selection);
    ShowError(QString::fromStdString(e.what()));
    return false;
  }
  DesignState after{document_.Write(), selected};
  // A change that leaves the bytes equal adds no undo step, but the views still follow the new
  // selection.
  if (after.bytes == before.bytes) {
    Refresh(selected);
    return true;
  }
  undo_->push(new DocumentEdit(label, std::move(before), std::move(after), mergeId,
                               [this](const DesignState& state) { Restore(state); }));
  Refresh(selected);
  return true;
}

void ReportDesigner::Restore(const DesignState& state) {
  document_.Restore(state.bytes);
  Refresh(state.selection);
}

// Page tabs are rebuilt only when the page count differs. The inspector and status bar then read
// the surface's selection back instead of the requested one.
void ReportDesigner::Refresh(ItemRef selection) {
  const int pages = static_cast<int>(document_.Template().pages.size());
  if (pages_->count() != pages) {
    const QSignalBlocker block(pages_);
    while (pages_->count() > 0) pages_->removeTab(0);
    for (const auto& page : document_.Template().pages) pages_->addTab(page.name);
  }
  if (selection.page >= 0 && selection.page != surface_->Page()) {
    const QSignalBlocker block(pages_);
    pages_->setCurrentIndex(selection.page);
    surface_->SetPage(selection.page);
  }
  surface_->SetSelection(selection);
  surface_->DocumentChanged();
  inspector_->Show(surface_->Selection());
  ShowStatus(surface_->Selection());
  // Any refresh marks the preview stale; it is laid out only while its tab is showing.
  preview_stale_ = true;
  RefreshPreviewSoon();
}

// Each call may queue a zero timer, but the first timer clears the flag, so later ones return.
// Several edits in one event batch therefore lay out the preview once.
void ReportDesigner::RefreshPreviewSoon() {
  if (tabs_->currentWidget() != preview_ || !preview_stale_) return;
  // After the events of this edit, once: a run of key presses lays out once.
  QTimer::singleShot(0, this, [this] {
    if (!preview_stale_ || tabs_->currentWidget() != preview_) return;
    preview_stale_ = false;
    preview_->Refresh(document_.Template());
  });
}

// Picks the selection's band, else the current page's first data band, else its first band. It
// returns an empty reference when the page is out of range or has no bands.
ItemRef ReportDesigner::TargetBand() const {
  const ItemRef s = Selection();
  if (s.band >= 0) return s.Band();
  if (surface_->Page() >= static_cast<int>(document_.Template().pages.size())) return {};
  const auto& page = document_.PageAt(surface_->Page());
  for (int b = 0; b < static_cast<int>(page.bands.size()); ++b)
    if (vesk::report::IsDataBand(page.bands[static_cast<std::size_t>(b)].kind)) return {surface_->Page(), b, -1};
  return page.bands.empty() ? ItemRef{} : ItemRef{surface_->Page(), 0, -1};
}

void ReportDesigner::AddBand(BandKind kind) {
  const int page = surface_->Page();
  Edit(QStringLiteral("Новый бэнд"), [&](Fr3Document& doc) {
    const ItemRef band = doc.AddBand(page, kind);
    // With datasets A and B and a page whose bands use A, the new band gets B. When every dataset
    // is used, it falls back to the first one.
    if (vesk::report::IsDataBand(kind) && !options_.data.empty()) {
      // The first dataset no data band of the page uses yet.
      QString chosen = QString::fromStdString(options_.data.front().name);
      for (const auto& set : options_.data) {
        const QString name = QString::fromStdString(set.name);
        bool used = false;
        for (const auto& b : doc.PageAt(page).bands) used = used || b.dataSetName.compare(name, Qt::CaseInsensitive) == 0;
        if (!used) {
          chosen = name;
          break;
        }
      }
      doc.SetBandDataSet(band, chosen);
    }
    return band;
  });
}

void ReportDesigner::AddObject(ObjectKind kind) {
  const ItemRef band = TargetBand();
  // A negative band means TargetBand found none.
  if (band.band < 0) {
    ShowError(QStringLiteral("На странице нет бэндов: сначала добавьте бэнд, затем объекты в него."));
    return;
  }
  QSizeF size;
  for (const ObjectChoice& choice : kObjectChoices)
    if (choice.kind == kind) size = choice.size;
  // Below the selected object, or at the band's top left corner.
  QPointF at(kPxPerMm * 2, 0);
  // The target is then the selected object's band, so the new object sits directly under it at the
  // same left.
  if (Selection().IsObject()) {
    const auto& o = document_.ObjectAt(Selection());
    at = QPointF(o.left, o.top + o.height);
  }
  Edit(QStringLiteral("Новый объект"), [&](Fr3Document& doc) { return doc.AddObject(band, kind, QRectF(at, size)); });
}

// Nothing happens without a selection or in setup mode. Deleting an object selects its band;
// deleting a band clears the selection.
void ReportDesigner::DeleteSelection() {
  const ItemRef s = Selection();
  if (s.band < 0 || options_.setupMode) return;
  Edit(QStringLiteral("Удаление"), [&](Fr3Document& doc) {
    doc.Delete(s);
    return s.IsObject() ? s.Band() : ItemRef{};
  });
}

// The clean mark is set only after a successful save, so a failed save keeps the close prompt.
bool ReportDesigner::Save() {
  inspector_->CommitPending();  // a text typed into the inspector counts though its field has the focus
  try {
    if (!options_.save) throw std::runtime_error("nothing to save the report with");
    options_.save(document_);
  } catch (const std::exception& e) {
    ShowError(QStringLiteral("Отчёт не сохранён: ") + QString::fromStdString(e.what()));
    return false;
  }
  undo_->setClean();
  statusBar()->showMessage(QStringLiteral("Сохранено"), 3000);
  return true;
}

// Cancel, or Yes with a failed save, keeps the window open. Closed is emitted only once the close
// is accepted.
void ReportDesigner::closeEvent(QCloseEvent* event) {
  if (!undo_->isClean()) {
    QMessageBox ask(QMessageBox::Question, windowTitle(),
                    options_.setupMode ? QStringLiteral("Сохранить изменённые настройки формы?")
                                       : QStringLiteral("Сохранить изменения в отчёте?"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
    ask.setObjectName(QStringLiteral("designer_message"));
    ask.button(QMessageBox::Yes)->setText(QStringLiteral("Да"));
    ask.button(QMessageBox::No)->setText(QStringLiteral("Нет"));
    ask.button(QMessageBox::Cancel)->setText(QStringLiteral("Отмена"));
    const int answer = ask.exec();
    if (answer == QMessageBox::Cancel || (answer == QMessageBox::Yes && !Save())) {
      event->ignore();
      return;
    }
  }
  event->accept();
  emit Closed();
}

void ReportDesigner::ShowStatus(ItemRef item) {
  // With nothing selected, the status bar shows the setup-mode hint, or nothing at all.
  if (item.band < 0) {
    statusBar()->showMessage(options_.setupMode ? QStringLiteral("Настройка формы: объекты можно двигать и менять их размер")
                                                : QString());
    return;
  }
  QRectF r;
  QString name;
  if (item.IsObject()) {
    const auto& o = document_.ObjectAt(item);
    name = o.name;
    r = QRectF(o.left, o.top, o.width, o.height);
  } else {
    const auto& b = document_.BandAt(item);
    name = b.name;
    // A band has no left or width of its own, so both show as 0.
    r = QRectF(0, b.top, 0, b.height);
  }
  statusBar()->showMessage(QStringLiteral("%1: слева %2, сверху %3, %4 × %5 мм")
                               .arg(name)
                               .arg(r.left() / kPxPerMm, 0, 'f', 1)
                               .arg(r.top() / kPxPerMm, 0, 'f', 1)
                               .arg(r.width() / kPxPerMm, 0, 'f', 1)
                               .arg(r.height() / kPxPerMm, 0, 'f', 1));
}

// Modal warning over the designer with a fixed OK caption; it is also used by Edit to show
// rollback errors.
void ReportDesigner::ShowError(const QString& text) {
  QMessageBox box(QMessageBox::Warning, windowTitle(), text, QMessageBox::Ok, this);
  box.setObjectName(QStringLiteral("designer_message"));
  box.button(QMessageBox::Ok)->setText(QStringLiteral("ОК"));
  box.exec();
}

}  // namespace vesk::qt
