/*
 * Shows the selected band or object of a document that it only reads, in a scroll area of groups.
 * Show hides, fills and enables these groups by the item's kind. Each edit of a field becomes a
 * Change lambda, which is passed to the window's Edit callback. Show raises loading_ while it
 * fills the fields, so the signals those fills set off make no edits. Each Commit method reads its
 * group's fields, and most of them skip the call when the result equals what the document already
 * holds. Sizes are shown in millimetres and stored in the document's pixels through kPxPerMm.
 */
#include "ui/qt/report_designer_inspector.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include "report/fr3_names.h"

namespace vesk::qt {

namespace {

using vesk::report::ItemRef;
using vesk::report::kPxPerMm;
using vesk::report::ObjectKind;

// Memo texts break lines with CR LF; the editor with LF.
QString ForEditor(QString text) { return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }
// Round trip: a memo text "a\r\nb" is shown as "a\nb" and goes back as "a\r\nb", so the editor's
// line breaks are stored as CR LF.
QString FromEditor(QString text) { return text.replace(u'\n', QStringLiteral("\r\n")); }

// Title for the Тип row: an object by its kind, a band as "Бэнд " followed by NamePrefix of its
// band kind.
QString KindTitle(const vesk::report::Fr3Document& doc, ItemRef item) {
  if (item.IsObject()) {
    switch (doc.ObjectAt(item).kind) {
      case ObjectKind::Memo: return QStringLiteral("Текст");
      case ObjectKind::SysMemo: return QStringLiteral("Системный текст");
      case ObjectKind::Line: return QStringLiteral("Линия");
      case ObjectKind::Shape: return QStringLiteral("Фигура");
      case ObjectKind::Picture: return QStringLiteral("Рисунок");
      case ObjectKind::CheckBox: return QStringLiteral("Флажок");
      case ObjectKind::Barcode: return QStringLiteral("Штрихкод");
    }
  }
  return QStringLiteral("Бэнд ") + vesk::report::NamePrefix(doc.BandAt(item).kind);
}


}  // namespace

// The document is held by reference and only read here, so it must outlive the inspector; every
// change goes through edit. Show({}) at the end gives the fields the state of a default reference
// before anything is selected.
ObjectInspector::ObjectInspector(const vesk::report::Fr3Document& document, QStringList dataSets, Edit edit, QWidget* parent)
    : QScrollArea(parent), document_(document), data_sets_(std::move(dataSets)), edit_(std::move(edit)) {
  setObjectName(QStringLiteral("designer_inspector"));
  setWidgetResizable(true);
  Build();
  Show({});
}

// Builds one of the four geometry boxes, from -2000 to 5000 mm with two decimals. Each box passes
// itself to CommitBounds, which uses it to know which coordinate changed.
QDoubleSpinBox* ObjectInspector::Millimetres(const char* name) {
  auto* box = new QDoubleSpinBox;
  box->setObjectName(QLatin1String(name));
  box->setRange(-2000, 5000);
  box->setDecimals(2);
  box->setSuffix(QStringLiteral(" мм"));
  box->setKeyboardTracking(false);  // one edit when the number is complete, not one per digit
  connect(box, &QDoubleSpinBox::valueChanged, this, [this, box] { CommitBounds(box); });
  return box;
}

// An invalid colour is the "none" choice: a white 28x14 swatch crossed by a red diagonal from its
// bottom-left to its top-right corner.
void ObjectInspector::SetButtonColor(QToolButton* button, const QColor& color) {
  QPixmap swatch(28, 14);
  swatch.fill(color.isValid() ? color : QColor(Qt::white));
  if (!color.isValid()) {
    QPainter p(&swatch);
    p.setPen(Qt::red);
    p.drawLine(0, 13, 27, 0);
  }
  button->setIcon(swatch);
  button->setIconSize(swatch.size());
}

QToolButton* ObjectInspector::ColorButton(const char* name, bool allowNone, const std::function<void(const QColor&)>& chosen) {
  auto* button = new QToolButton;
  button->setObjectName(QLatin1String(name));
  // The dialog always opens on white, not on the current colour. Cancelling returns an invalid
  // colour, which is dropped, so only the Без заливки entry can hand chosen an invalid colour.
  auto pick = [this, chosen] {
    const QColor color = QColorDialog::getColor(Qt::white, this, QStringLiteral("Цвет"));
    if (color.isValid()) chosen(color);
  };
  // With allowNone, a click opens the menu at once instead of the dialog; the menu is parented to
  // the button and is deleted with it.
  if (allowNone) {
    auto* menu = new QMenu(button);
    menu->addAction(QStringLiteral("Цвет..."), this, pick);
    menu->addAction(QStringLiteral("Без заливки"), this, [chosen] { chosen(QColor()); });
    button->setMenu(menu);
    button->setPopupMode(QToolButton::InstantPopup);
  } else {
    connect(button, &QToolButton::clicked, this, pick);
  }
  return button;
}

// Creates every field once; later, Show only refills them and shows or hides them. Widgets made
// without a parent are taken over by the layouts they join, and page goes to the scroll area
// through setWidget.
void ObjectInspector::Build() {
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  column->setSizeConstraint(QLayout::SetMinimumSize);  // scroll rather than squeeze the fields
  auto group = [&](const QString& title, const char* name) {
    auto* box = new QGroupBox(title, page);
    box->setObjectName(QLatin1String(name));
    column->addWidget(box);
    return box;
  };

  auto* general = group(QStringLiteral("Объект"), "inspector_general");
  auto* form = new QFormLayout(general);
  kind_ = new QLabel;
  kind_->setObjectName(QStringLiteral("inspector_kind"));
  form->addRow(QStringLiteral("Тип"), kind_);
  name_ = new QLineEdit;
  name_->setObjectName(QStringLiteral("inspector_name"));
  form->addRow(QStringLiteral("Имя"), name_);
  // editingFinished comes on Enter and also on focus loss, so the trimmed name is compared with
  // the item's current name, and an unchanged name makes no undo step.
  connect(name_, &QLineEdit::editingFinished, this, [this] {
    if (loading_ || item_.band < 0) return;
    const QString name = name_->text().trimmed();
    const QString old = item_.IsObject() ? document_.ObjectAt(item_).name : document_.BandAt(item_).name;
    if (name != old) Apply(QStringLiteral("Имя"), [name](auto& doc, ItemRef item) { doc.SetName(item, name); });
  });
  left_ = Millimetres("inspector_left");
  top_ = Millimetres("inspector_top");
  width_ = Millimetres("inspector_width");
  height_ = Millimetres("inspector_height");
  // Position may go below zero, down to -2000 mm, but width and height may not.
  width_->setMinimum(0);
  height_->setMinimum(0);
  form->addRow(QStringLiteral("Слева"), left_);
  form->addRow(QStringLiteral("Сверху"), top_);
  form->addRow(QStringLiteral("Ширина"), width_);
  form->addRow(QStringLiteral("Высота"), height_);

  text_group_ = group(QStringLiteral("Текст"), "inspector_text_group");
  auto* textLayout = new QVBoxLayout(text_group_);
  text_ = new QPlainTextEdit;
  text_->setObjectName(QStringLiteral("inspector_text"));
  text_->setMaximumHeight(90);
  text_->installEventFilter(this);  // the text is taken when the editor loses focus
  textLayout->addWidget(text_);

  font_group_ = group(QStringLiteral("Шрифт"), "inspector_font_group");
  auto* fontForm = new QFormLayout(font_group_);
  // The template's font name exactly as written, whether or not this
  // workstation has the font: a font box would put a substitute in its place.
  font_name_ = new QComboBox;
  font_name_->setObjectName(QStringLiteral("inspector_font_name"));
  // Editable, so a name that isn't in the families list can still be shown or typed.
  font_name_->setEditable(true);
  font_name_->addItems(QFontDatabase::families());
  fontForm->addRow(QStringLiteral("Гарнитура"), font_name_);
  font_size_ = new QSpinBox;
  font_size_->setObjectName(QStringLiteral("inspector_font_size"));
  // Whole sizes from 1 to 400; without keyboard tracking, a number makes one edit only when it is
  // complete.
  font_size_->setRange(1, 400);
  font_size_->setKeyboardTracking(false);
  fontForm->addRow(QStringLiteral("Размер"), font_size_);
  auto* styles = new QHBoxLayout;
  bold_ = new QCheckBox(QStringLiteral("Ж"));
  bold_->setObjectName(QStringLiteral("inspector_bold"));
  italic_ = new QCheckBox(QStringLiteral("К"));
  italic_->setObjectName(QStringLiteral("inspector_italic"));
  underline_ = new QCheckBox(QStringLiteral("Ч"));
  underline_->setObjectName(QStringLiteral("inspector_underline"));
  strike_ = new QCheckBox(QStringLiteral("З"));
  strike_->setObjectName(QStringLiteral("inspector_strike"));
  // Each style box commits the whole font; a toggle set off by Show's setChecked is stopped by
  // loading_.
  for (QCheckBox* box : {bold_, italic_, underline_, strike_}) {
    styles->addWidget(box, 0);
    connect(box, &QCheckBox::toggled, this, &ObjectInspector::CommitFont);
  }
  font_color_ = ColorButton("inspector_font_color", false, [this](const QColor& c) {
    font_color_value_ = c;
    CommitFont();
  });
  styles->addWidget(font_color_);
  styles->addStretch();
  fontForm->addRow(QStringLiteral("Стиль"), styles);
  // Typing a name ends in editingFinished and picking one from the list ends in activated. Both
  // may come for one choice, and CommitFont's comparison with the document drops the repeat.
  connect(font_name_->lineEdit(), &QLineEdit::editingFinished, this, &ObjectInspector::CommitFont);
  connect(font_name_, &QComboBox::activated, this, &ObjectInspector::CommitFont);
  connect(font_size_, &QSpinBox::valueChanged, this, &ObjectInspector::CommitFont);

  frame_group_ = group(QStringLiteral("Рамка"), "inspector_frame_group");
  auto* frameForm = new QFormLayout(frame_group_);
  auto* sides = new QGridLayout;
  frame_left_ = new QCheckBox(QStringLiteral("слева"));
  frame_left_->setObjectName(QStringLiteral("inspector_frame_left"));
  frame_top_ = new QCheckBox(QStringLiteral("сверху"));
  frame_top_->setObjectName(QStringLiteral("inspector_frame_top"));
  frame_right_ = new QCheckBox(QStringLiteral("справа"));
  frame_right_->setObjectName(QStringLiteral("inspector_frame_right"));
  frame_bottom_ = new QCheckBox(QStringLiteral("снизу"));
  frame_bottom_->setObjectName(QStringLiteral("inspector_frame_bottom"));
  int side = 0;
  // Grid cell from the counter: left at (0,0), top at (0,1), right at (1,0), bottom at (1,1).
  for (QCheckBox* box : {frame_left_, frame_top_, frame_right_, frame_bottom_}) {
    sides->addWidget(box, side / 2, side % 2);
    ++side;
    connect(box, &QCheckBox::toggled, this, &ObjectInspector::CommitFrame);
  }
  frameForm->addRow(QStringLiteral("Линии"), sides);
  frame_width_ = new QDoubleSpinBox;
  frame_width_->setObjectName(QStringLiteral("inspector_frame_width"));
  // Frame width is shown and stored as the document has it, with no millimetre scaling, from 0 to
  // 100 with one decimal.
  frame_width_->setRange(0, 100);
  frame_width_->setDecimals(1);
  frame_width_->setKeyboardTracking(false);
  connect(frame_width_, &QDoubleSpinBox::valueChanged, this, &ObjectInspector::CommitFrame);
  frame_color_ = ColorButton("inspector_frame_color", false, [this](const QColor& c) {
    frame_color_value_ = c;
    CommitFrame();
  });
  auto* frameLine = new QHBoxLayout;
  frameLine->addWidget(frame_width_);
  frameLine->addWidget(frame_color_);
  frameForm->addRow(QStringLiteral("Толщина"), frameLine);

  fill_group_ = group(QStringLiteral("Заливка"), "inspector_fill_group");
  auto* fillLayout = new QHBoxLayout(fill_group_);
  // The fill is the one colour that may be invalid (no fill), and it is applied at once, with no
  // comparison against the document.
  fill_ = ColorButton("inspector_fill", true, [this](const QColor& c) {
    fill_value_ = c;
    Apply(QStringLiteral("Заливка"), [c](auto& doc, ItemRef item) { doc.SetFill(item, c); });
  });
  fillLayout->addWidget(fill_);
  fillLayout->addStretch();

  align_group_ = group(QStringLiteral("Выравнивание"), "inspector_align_group");
  auto* alignForm = new QFormLayout(align_group_);
  h_align_ = new QComboBox;
  h_align_->setObjectName(QStringLiteral("inspector_halign"));
  // The index is cast straight to HAlign in CommitAlignment and set from it in Show, so this order
  // has to follow the enum's values; the same holds for v_align_ and format_kind_.
  h_align_->addItems({QStringLiteral("Влево"), QStringLiteral("Вправо"), QStringLiteral("По центру"), QStringLiteral("По ширине")});
  v_align_ = new QComboBox;
  v_align_->setObjectName(QStringLiteral("inspector_valign"));
  v_align_->addItems({QStringLiteral("Вверх"), QStringLiteral("Вниз"), QStringLiteral("По центру")});
  alignForm->addRow(QStringLiteral("Горизонталь"), h_align_);
  alignForm->addRow(QStringLiteral("Вертикаль"), v_align_);
  // Any index change by the user becomes an alignment step, even when the value is unchanged;
  // changes made during Show are stopped by loading_.
  connect(h_align_, &QComboBox::currentIndexChanged, this, &ObjectInspector::CommitAlignment);
  connect(v_align_, &QComboBox::currentIndexChanged, this, &ObjectInspector::CommitAlignment);

  format_group_ = group(QStringLiteral("Формат отображения"), "inspector_format_group");
  auto* formatForm = new QFormLayout(format_group_);
  format_kind_ = new QComboBox;
  format_kind_->setObjectName(QStringLiteral("inspector_format_kind"));
  format_kind_->addItems({QStringLiteral("Текст"), QStringLiteral("Число"), QStringLiteral("Дата и время"), QStringLiteral("Логический")});
  format_string_ = new QComboBox;
  format_string_->setObjectName(QStringLiteral("inspector_format_string"));
  format_string_->setEditable(true);
  // The empty first entry lets a format be cleared by picking it; any other string can be typed.
  format_string_->addItems({QString(), QStringLiteral("%2.2f"), QStringLiteral("%2.2n"), QStringLiteral("#,##0.00"),
                            QStringLiteral("dd.mm.yyyy"), QStringLiteral("dd.mm.yyyy hh:nn"), QStringLiteral("Да,Нет")});
  decimal_separator_ = new QLineEdit;
  decimal_separator_->setObjectName(QStringLiteral("inspector_decimal_separator"));
  // One character at most, so the separator is a single character or empty.
  decimal_separator_->setMaxLength(1);
  formatForm->addRow(QStringLiteral("Вид"), format_kind_);
  formatForm->addRow(QStringLiteral("Формат"), format_string_);
  formatForm->addRow(QStringLiteral("Разделитель"), decimal_separator_);
  connect(format_kind_, &QComboBox::currentIndexChanged, this, &ObjectInspector::CommitFormat);
  connect(format_string_->lineEdit(), &QLineEdit::editingFinished, this, &ObjectInspector::CommitFormat);
  connect(format_string_, &QComboBox::activated, this, &ObjectInspector::CommitFormat);
  connect(decimal_separator_, &QLineEdit::editingFinished, this, &ObjectInspector::CommitFormat);

  data_group_ = group(QStringLiteral("Данные"), "inspector_data_group");
  auto* dataForm = new QFormLayout(data_group_);
  data_set_ = new QComboBox;
  data_set_->setObjectName(QStringLiteral("inspector_dataset"));
  // The empty first entry stands for a band with no dataset; choosing it stores an empty name
  // through SetBandDataSet.
  data_set_->addItem(QString());
  data_set_->addItems(data_sets_);
  dataForm->addRow(QStringLiteral("Набор данных"), data_set_);
  // Only bands take a dataset; the text changes made while Show selects the band's dataset are
  // stopped by loading_.
  connect(data_set_, &QComboBox::currentTextChanged, this, [this](const QString& name) {
    if (!loading_ && item_.IsBand())
      Apply(QStringLiteral("Набор данных"), [name](auto& doc, ItemRef item) { doc.SetBandDataSet(item, name); });
  });

  picture_group_ = group(QStringLiteral("Рисунок"), "inspector_picture_group");
  auto* pictureLayout = new QHBoxLayout(picture_group_);
  picture_load_ = new QPushButton(QStringLiteral("Загрузить..."));
  picture_load_->setObjectName(QStringLiteral("inspector_picture_load"));
  connect(picture_load_, &QPushButton::clicked, this, &ObjectInspector::LoadPicture);
  pictureLayout->addWidget(picture_load_);
  pictureLayout->addStretch();

  column->addStretch();
  setWidget(page);
}

void ObjectInspector::Show(ItemRef item) {
  // item_ is set first because Apply and every Commit method act on whatever item_ names.
  item_ = item;
  loading_ = true;
  // band < 0 means nothing is selected. A band has only a top and a height, so left and width are
  // enabled for objects only.
  const bool any = item.band >= 0;
  const bool object = item.IsObject();
  for (QWidget* w : {static_cast<QWidget*>(name_), static_cast<QWidget*>(left_), static_cast<QWidget*>(top_),
                     static_cast<QWidget*>(width_), static_cast<QWidget*>(height_)})
    w->setEnabled(any);
  name_->setEnabled(any && !geometry_only_);
  left_->setEnabled(object);
  width_->setEnabled(object);
  bool text = false, filled = false, picture = false;
  // Memo and SysMemo get the text, font, alignment and format groups; they, shapes and pictures
  // get a fill; only pictures get the load button. The frame group shows for any object.
  if (object) {
    const ObjectKind kind = document_.ObjectAt(item).kind;
    text = kind == ObjectKind::Memo || kind == ObjectKind::SysMemo;
    filled = text || kind == ObjectKind::Shape || kind == ObjectKind::Picture;
    picture = kind == ObjectKind::Picture;
  }
  text_group_->setVisible(text);
  font_group_->setVisible(text);
  align_group_->setVisible(text);
  format_group_->setVisible(text);
  frame_group_->setVisible(object);
  fill_group_->setVisible(filled);
  picture_group_->setVisible(picture);
  data_group_->setVisible(item.IsBand() && vesk::report::IsDataBand(document_.BandAt(item).kind));
  // Geometry-only mode disables every kind group even when it is shown, leaving only the four
  // boxes enabled by the loop above; the name was disabled separately.
  for (QGroupBox* box : {text_group_, font_group_, align_group_, format_group_, frame_group_, fill_group_,
                         picture_group_, data_group_})
    box->setEnabled(!geometry_only_);
  // With nothing selected, the label says so and the name is cleared. The other fields keep the
  // last item's values but are disabled or hidden.
  if (!any) {
    kind_->setText(QStringLiteral("(ничего не выбрано)"));
    name_->clear();
    loading_ = false;
    return;
  }
  kind_->setText(KindTitle(document_, item));
  if (object) {
    const auto& o = document_.ObjectAt(item);
    name_->setText(o.name);
    // Document geometry is in pixels; dividing by kPxPerMm gives the millimetres the boxes show,
    // and CommitBounds multiplies back.
    left_->setValue(o.left / kPxPerMm);
    top_->setValue(o.top / kPxPerMm);
    width_->setValue(o.width / kPxPerMm);
    height_->setValue(o.height / kPxPerMm);
    text_->setPlainText(ForEditor(o.text));
    font_name_->setCurrentText(o.font.name);
    font_size_->setValue(o.font.size);
    // Style is a bit set, the same one CommitFont builds: 1 bold, 2 italic, 4 underline, 8 strike.
    // A style of 5 checks bold and underline.
    bold_->setChecked(o.font.style & 1);
    italic_->setChecked(o.font.style & 2);
    underline_->setChecked(o.font.style & 4);
    strike_->setChecked(o.font.style & 8);
    font_color_value_ = o.font.color;
    SetButtonColor(font_color_, o.font.color);
    // Frame sides are flags of typ, tested one by one; CommitFrame rebuilds typ from the same four
    // flags.
    frame_left_->setChecked(o.frame.typ & vesk::report::kFrameLeft);
    frame_top_->setChecked(o.frame.typ & vesk::report::kFrameTop);
    frame_right_->setChecked(o.frame.typ & vesk::report::kFrameRight);
    frame_bottom_->setChecked(o.frame.typ & vesk::report::kFrameBottom);
    frame_width_->setValue(o.frame.width);
    frame_color_value_ = o.frame.color;
    SetButtonColor(frame_color_, o.frame.color);
    fill_value_ = o.fill;
    SetButtonColor(fill_, o.fill);
    h_align_->setCurrentIndex(static_cast<int>(o.hAlign));
    v_align_->setCurrentIndex(static_cast<int>(o.vAlign));
    format_kind_->setCurrentIndex(static_cast<int>(o.displayFormat.kind));
    format_string_->setCurrentText(o.displayFormat.format);
    decimal_separator_->setText(o.displayFormat.decimalSeparator);
  } else {
    const auto& b = document_.BandAt(item);
    name_->setText(b.name);
    // A band shows 0 for left and width; both boxes are disabled for bands, and CommitBounds keeps
    // 0 for them.
    left_->setValue(0);
    top_->setValue(b.top / kPxPerMm);
    width_->setValue(0);
    height_->setValue(b.height / kPxPerMm);
    // The dataset box is not editable, so setCurrentText selects only a listed name. A band's
    // dataset that is missing from the caller's list is added first so it can be shown, and it
    // stays in the list. An empty name selects the empty first entry.
    const int index = data_set_->findText(b.dataSetName);
    if (index < 0 && !b.dataSetName.isEmpty()) data_set_->addItem(b.dataSetName);
    data_set_->setCurrentText(b.dataSetName);
  }
  loading_ = false;
}

// Re-shows the current item so the enabled states follow the new mode.
void ObjectInspector::SetGeometryOnly(bool geometryOnly) {
  geometry_only_ = geometryOnly;
  Show(item_);
}

// Commits the text when its editor loses focus, then passes the event on so the focus change still
// takes place.
bool ObjectInspector::eventFilter(QObject* watched, QEvent* event) {
  if (watched == text_ && event->type() == QEvent::FocusOut) CommitText();
  return QScrollArea::eventFilter(watched, event);
}

// The one way out for every change: it is ignored while loading or with nothing selected. The
// change works on the item it is given, not on item_ directly.
void ObjectInspector::Apply(const QString& label, const Change& change) {
  if (loading_ || item_.band < 0) return;
  edit_(label, change);
}

void ObjectInspector::CommitBounds(const QDoubleSpinBox* changed) {
  if (loading_ || item_.band < 0) return;
  // All four boxes are converted back to pixels, though only the changed one is used below.
  const QRectF r(left_->value() * kPxPerMm, top_->value() * kPxPerMm, width_->value() * kPxPerMm, height_->value() * kPxPerMm);
  // Only the coordinate the user changed is taken from the boxes; the
  // others keep the template's exact values.
  QRectF now;
  if (item_.IsObject()) {
    const auto& o = document_.ObjectAt(item_);
    now = QRectF(o.left, o.top, o.width, o.height);
  } else {
    const auto& b = document_.BandAt(item_);
    now = QRectF(0, b.top, 0, b.height);
  }
  // moveLeft and moveTop keep the size, and setWidth and setHeight keep the top-left corner, so
  // each call changes one coordinate. Example: when top_ alone is changed to 5 mm, the rect takes
  // 5*kPxPerMm as its top and keeps the exact left, width and height, which the two-decimal boxes
  // would have rounded.
  if (changed == left_) now.moveLeft(r.left());
  if (changed == top_) now.moveTop(r.top());
  if (changed == width_) now.setWidth(r.width());
  if (changed == height_) now.setHeight(r.height());
  // No comparison here: each value a box reports makes a step, and merging is left to the window.
  Apply(QStringLiteral("Положение"), [now](auto& doc, ItemRef item) { doc.SetBounds(item, now); });
}

void ObjectInspector::CommitText() {
  // Only objects have text; a text that equals the document's after the CR LF conversion makes no
  // step.
  if (loading_ || !item_.IsObject()) return;
  const QString text = FromEditor(text_->toPlainText());
  if (text != document_.ObjectAt(item_).text)
    Apply(QStringLiteral("Текст"), [text](auto& doc, ItemRef item) { doc.SetText(item, text); });
}

void ObjectInspector::CommitFont() {
  if (loading_ || !item_.IsObject()) return;
  vesk::report::FontSpec font;
  font.name = font_name_->currentText().trimmed();
  // A name box left blank keeps the object's font name instead of storing an empty one.
  if (font.name.isEmpty()) font.name = document_.ObjectAt(item_).font.name;
  font.size = font_size_->value();
  font.style = (bold_->isChecked() ? 1 : 0) | (italic_->isChecked() ? 2 : 0) | (underline_->isChecked() ? 4 : 0) |
               (strike_->isChecked() ? 8 : 0);
  font.color = font_color_value_;
  // FontSpec comparison drops repeats, such as the second signal for one font choice.
  if (font != document_.ObjectAt(item_).font)
    Apply(QStringLiteral("Шрифт"), [font](auto& doc, ItemRef item) { doc.SetFont(item, font); });
}

void ObjectInspector::CommitFrame() {
  if (loading_ || !item_.IsObject()) return;
  vesk::report::FrameSpec frame;
  // Frame lines as a bit set from the four boxes; with no box checked, typ is 0.
  frame.typ = (frame_left_->isChecked() ? vesk::report::kFrameLeft : 0) | (frame_top_->isChecked() ? vesk::report::kFrameTop : 0) |
              (frame_right_->isChecked() ? vesk::report::kFrameRight : 0) |
              (frame_bottom_->isChecked() ? vesk::report::kFrameBottom : 0);
  frame.width = frame_width_->value();
  frame.color = frame_color_value_;
  if (frame != document_.ObjectAt(item_).frame)
    Apply(QStringLiteral("Рамка"), [frame](auto& doc, ItemRef item) { doc.SetFrame(item, frame); });
}

void ObjectInspector::CommitAlignment() {
  if (loading_ || !item_.IsObject()) return;
  const auto h = static_cast<vesk::report::HAlign>(h_align_->currentIndex());
  const auto v = static_cast<vesk::report::VAlign>(v_align_->currentIndex());
  Apply(QStringLiteral("Выравнивание"), [h, v](auto& doc, ItemRef item) { doc.SetAlignment(item, h, v); });
}

void ObjectInspector::CommitFormat() {
  if (loading_ || !item_.IsObject()) return;
  vesk::report::DisplayFormat format;
  // The kind is the combo index cast to FormatKind; the format text and separator are taken as
  // typed, without trimming.
  format.kind = static_cast<vesk::report::FormatKind>(format_kind_->currentIndex());
  format.format = format_string_->currentText();
  format.decimalSeparator = decimal_separator_->text();
  if (format != document_.ObjectAt(item_).displayFormat)
    Apply(QStringLiteral("Формат"), [format](auto& doc, ItemRef item) { doc.SetDisplayFormat(item, format); });
}

void ObjectInspector::LoadPicture() {
  // Checks only that an object is selected; Apply also stops the edit while loading.
  if (!item_.IsObject()) return;
  QStringList patterns;
  // File filter from the formats this Qt build can read, e.g. "Рисунки (*.bmp *.png ...)".
  for (const QByteArray& format : QImageReader::supportedImageFormats()) patterns << QStringLiteral("*.") + QString::fromLatin1(format);
  const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Рисунок"), QString(),
                                                    QStringLiteral("Рисунки (%1)").arg(patterns.join(u' ')));
  // An empty path means the dialog was cancelled, and nothing changes.
  if (path.isEmpty()) return;
  const QImage image(path);
  // An unreadable file gives a null image, which shows a warning and makes no step.
  if (image.isNull()) {
    QMessageBox::warning(this, QStringLiteral("Рисунок"), QStringLiteral("Не удалось прочитать рисунок ") + path);
    return;
  }
  // The change captures the decoded QImage, not the path.
  Apply(QStringLiteral("Рисунок"), [image](auto& doc, ItemRef item) { doc.SetPicture(item, image); });
}

}  // namespace vesk::qt
