#include "ui/qt/kladr_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "kladr/address_form_model.h"
#include "kladr/separated_address.h"

namespace vesk::qt {

namespace {

using Model = vesk::kladr::AddressFormModel;

// A combo box without its drop-down button: the list-less country field.
constexpr const char* kNoDropDown =
    "QComboBox::drop-down { width: 0px; border-width: 0px; } QComboBox::down-arrow { image: none; }";

QString Q(const std::string& s) { return QString::fromStdString(s); }

// A Windows colour (0x00BBGGRR) as a Qt colour.
QColor FromWindowsColor(std::uint32_t color) {
  return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                static_cast<int>((color >> 16) & 0xFF));
}

void SetText(QLineEdit* edit, const std::string& text) {
  const QString value = Q(text);
  if (edit->text() != value) edit->setText(value);  // keeps the cursor of what the user types
}

bool InsideComboBox(const QWidget* widget, const QWidget* window) {
  for (const QWidget* w = widget; w != nullptr && w != window; w = w->parentWidget()) {
    if (qobject_cast<const QComboBox*>(w) != nullptr) return true;
  }
  return false;
}

QLineEdit* NamedEdit(const char* name, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QLatin1String(name));
  return edit;
}

}  // namespace

KladrDialog::KladrDialog(Model& form, QWidget* owner) : QDialog(owner), form_(form) {
  setObjectName(QStringLiteral("KLADR_FORM"));
  setWindowTitle(Q(Model::kCaption));
  setModal(true);

  CheckBox1_ = new QCheckBox(QStringLiteral("Не резидент"), this);
  CheckBox1_->setObjectName(QStringLiteral("CheckBox1"));
  Edit1_ = new QComboBox(this);
  Edit1_->setObjectName(QStringLiteral("Edit1"));
  Edit1_->setMinimumWidth(260);
  const auto& countries = form_.Countries();
  for (int i = 0; i < countries.ItemCount(); ++i)
    Edit1_->addItem(Q(countries.ItemText(i)), QVariant::fromValue(static_cast<qlonglong>(countries.ItemValue(i))));

  static constexpr std::array<const char*, kLevels> kFilterNames = {"Edit11", "Edit12", "Edit13", "Edit14", "Edit15"};
  static constexpr std::array<const char*, kLevels> kTypeNames = {"Edit2", "Edit3", "Edit7", "Edit8", "Edit9"};
  auto* levels = new QGridLayout;
  levels->addWidget(new QLabel(QStringLiteral("Фильтр"), this), 0, 1);
  for (int i = 0; i < kLevels; ++i) {
    const int level = i + 1;
    const int row = level;
    auto* caption = new QLabel(QString::fromUtf8(vesk::kladr::address::kPartNames[i]), this);
    caption->setObjectName(QStringLiteral("Label%1").arg(level));
    filters_[i] = NamedEdit(kFilterNames[static_cast<std::size_t>(i)], this);
    filters_[i]->setMaximumWidth(110);
    lists_[i] = new QComboBox(this);
    lists_[i]->setObjectName(QStringLiteral("ComboBox%1").arg(level));
    lists_[i]->setMinimumWidth(300);
    lists_[i]->setMaxVisibleItems(20);
    type_names_[i] = NamedEdit(kTypeNames[static_cast<std::size_t>(i)], this);
    type_names_[i]->setReadOnly(true);
    type_names_[i]->setFocusPolicy(Qt::ClickFocus);
    levels->addWidget(caption, row, 0);
    levels->addWidget(filters_[i], row, 1);
    levels->addWidget(lists_[i], row, 2);
    levels->addWidget(type_names_[i], row, 3);
    if (level >= 3) {
      manual_[i] = new QCheckBox(QStringLiteral("Ввести вручную"), this);
      manual_[i]->setObjectName(QStringLiteral("CheckBox%1").arg(level - 1));
      levels->addWidget(manual_[i], row, 4);
      connect(manual_[i], &QCheckBox::clicked, this,
              [this, level](bool ticked) { Act([&] { form_.SetManual(level, ticked); }); });
    }
    connect(filters_[i], &QLineEdit::textEdited, this,
            [this, level](const QString& text) { Act([&] { form_.SetFilter(level, text.toStdString()); }); });
    connect(lists_[i], &QComboBox::activated, this,
            [this, level](int index) { Act([&] { form_.ChooseEntry(level, index); }); });
  }
  levels->setColumnStretch(2, 1);
  filter_palette_ = filters_[0]->palette();
  tinted_palette_ = filter_palette_;
  tinted_palette_.setColor(QPalette::Base, FromWindowsColor(Model::kTintColor));

  Edit4_ = NamedEdit("Edit4", this);
  RadioButton1_ = new QRadioButton(QStringLiteral("Корпус"), this);
  RadioButton1_->setObjectName(QStringLiteral("RadioButton1"));
  RadioButton2_ = new QRadioButton(QStringLiteral("Строение"), this);
  RadioButton2_->setObjectName(QStringLiteral("RadioButton2"));
  Edit5_ = NamedEdit("Edit5", this);
  Edit6_ = NamedEdit("Edit6", this);
  Edit10_ = NamedEdit("Edit10", this);
  for (QLineEdit* edit : {Edit4_, Edit5_, Edit6_}) edit->setMaximumWidth(70);
  Edit10_->setMaximumWidth(90);
  Label8_ = new QLabel(Q(Model::kEnterHouse), this);
  Label8_->setObjectName(QStringLiteral("Label8"));
  Button1_ = new QPushButton(QStringLiteral("Ок"), this);
  Button1_->setObjectName(QStringLiteral("Button1"));
  Button2_ = new QPushButton(QStringLiteral("Отмена"), this);
  Button2_->setObjectName(QStringLiteral("Button2"));
  for (QPushButton* button : {Button1_, Button2_}) button->setAutoDefault(false);

  auto* country = new QHBoxLayout;
  country->addWidget(CheckBox1_);
  country->addSpacing(16);
  country->addWidget(new QLabel(QStringLiteral("Государство"), this));
  country->addWidget(Edit1_, 1);
  auto* house = new QHBoxLayout;
  house->addWidget(new QLabel(QStringLiteral("Дом"), this));
  house->addWidget(Edit4_);
  house->addSpacing(8);
  house->addWidget(RadioButton1_);
  house->addWidget(RadioButton2_);
  house->addWidget(Edit5_);
  house->addSpacing(8);
  house->addWidget(new QLabel(QStringLiteral("Квартира"), this));
  house->addWidget(Edit6_);
  house->addSpacing(8);
  house->addWidget(new QLabel(QStringLiteral("Индекс"), this));
  house->addWidget(Edit10_);
  house->addStretch();
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(Label8_, 1);
  buttons->addWidget(Button1_);
  buttons->addWidget(Button2_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(country);
  layout->addLayout(levels);
  layout->addLayout(house);
  layout->addLayout(buttons);

  connect(CheckBox1_, &QCheckBox::clicked, this, [this](bool ticked) { Act([&] { form_.SetNonResident(ticked); }); });
  connect(Edit1_, &QComboBox::activated, this, [this](int index) { Act([&] { form_.ChooseCountry(index); }); });
  connect(Edit4_, &QLineEdit::textEdited, this,
          [this](const QString& text) { Act([&] { form_.SetHouse(text.toStdString()); }); });
  connect(Edit5_, &QLineEdit::textEdited, this,
          [this](const QString& text) { Act([&] { form_.SetBuildingNumber(text.toStdString()); }); });
  connect(Edit6_, &QLineEdit::textEdited, this,
          [this](const QString& text) { Act([&] { form_.SetFlat(text.toStdString()); }); });
  connect(Edit10_, &QLineEdit::textEdited, this,
          [this](const QString& text) { Act([&] { form_.SetIndex(text.toStdString()); }); });
  connect(RadioButton1_, &QRadioButton::clicked, this, [this] { Act([&] { form_.SetBuildingKind(true); }); });
  connect(RadioButton2_, &QRadioButton::clicked, this, [this] { Act([&] { form_.SetBuildingKind(false); }); });
  connect(Button1_, &QPushButton::clicked, this, &KladrDialog::Confirm);
  connect(Button2_, &QPushButton::clicked, this, &KladrDialog::Cancel);

  // Key preview: the dialog sees every key of its window before the control does.
  qApp->installEventFilter(this);
  Sync();
}

template <class Action>
void KladrDialog::Act(Action&& action) {
  action();
  Sync();
}

void KladrDialog::Confirm() {
  form_.Confirm();
  done(1);
}

void KladrDialog::Cancel() {
  form_.Cancel();
  done(2);
}

void KladrDialog::reject() { Cancel(); }

bool KladrDialog::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || !isVisible()) return QDialog::eventFilter(watched, event);
  auto* target = qobject_cast<QWidget*>(watched);
  if (target == nullptr || target->window() != this) return QDialog::eventFilter(watched, event);
  const int key = static_cast<QKeyEvent*>(event)->key();
  const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
  if (!enter && key != Qt::Key_Escape) return QDialog::eventFilter(watched, event);
  // A key a control leaves unused travels up to the dialog: there, the focused
  // control is where it came from. A combo box keeps the key to itself.
  const QWidget* origin = target;
  if (target == this && QApplication::focusWidget() != nullptr) origin = QApplication::focusWidget();
  if (InsideComboBox(origin, this)) return QDialog::eventFilter(watched, event);
  if (enter)
    Confirm();
  else
    Cancel();
  return true;
}

void KladrDialog::keyPressEvent(QKeyEvent* event) {
  // What reaches the dialog itself came from a combo box: it closes nothing.
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
      event->accept();
      return;
    default:
      QDialog::keyPressEvent(event);
  }
}

void KladrDialog::SetEditable(QComboBox* combo, bool editable, const std::function<void(const QString&)>& typed) {
  if (combo->isEditable() == editable) return;
  combo->setEditable(editable);
  if (!editable) return;
  combo->setInsertPolicy(QComboBox::NoInsert);
  combo->setCompleter(nullptr);  // the typed text is the value, never completed to an entry
  connect(combo->lineEdit(), &QLineEdit::textEdited, this, typed);
}

void KladrDialog::Sync() {
  CheckBox1_->setChecked(form_.NonResident());
  CheckBox1_->setEnabled(form_.NonResidentEnabled());
  CheckBox1_->setVisible(form_.NonResidentVisible());
  SyncCountry();
  for (int level = 1; level <= kLevels; ++level) SyncLevel(level);
  SetText(Edit4_, form_.House());
  RadioButton1_->setChecked(form_.Building());
  RadioButton2_->setChecked(!form_.Building());
  SetText(Edit5_, form_.BuildingNumber());
  SetText(Edit6_, form_.Flat());
  SetText(Edit10_, form_.Index());
  Edit10_->setReadOnly(form_.IndexReadOnly());
  Label8_->setText(Q(form_.HouseStatus()));
}

void KladrDialog::SyncCountry() {
  Edit1_->setEnabled(form_.CountryEnabled());
  // A list-less field is a typed one without the drop-down button.
  const Model::Style style = form_.CountryStyle();
  SetEditable(Edit1_, style != Model::Style::FixedList,
              [this](const QString& text) { Act([&] { form_.TypeCountry(text.toStdString()); }); });
  Edit1_->setStyleSheet(style == Model::Style::ListLess ? QLatin1String(kNoDropDown) : QString());
  Edit1_->setCurrentIndex(form_.Countries().ItemIndex());
  if (Edit1_->isEditable()) Edit1_->setEditText(Q(form_.CountryText()));
}

void KladrDialog::SyncLevel(int level) {
  const std::size_t i = static_cast<std::size_t>(level - 1);
  QComboBox* list = lists_[i];
  SetEditable(list, form_.LevelStyle(level) == Model::Style::FreeText,
              [this, level](const QString& text) { Act([&] { form_.TypeText(level, text.toStdString()); }); });
  if (shown_versions_[i] != form_.EntriesVersion(level)) {
    shown_versions_[i] = form_.EntriesVersion(level);
    QStringList names;
    const auto& entries = form_.Entries(level).Lines();
    names.reserve(static_cast<qsizetype>(entries.size()));
    for (const auto& entry : entries) names.append(Q(entry));
    list->clear();
    list->addItems(names);
  }
  list->setCurrentIndex(form_.Selected(level));
  if (list->isEditable() && list->currentText() != Q(form_.Text(level))) list->setEditText(Q(form_.Text(level)));

  QLineEdit* filter = filters_[i];
  SetText(filter, form_.Filter(level));
  filter->setEnabled(form_.FilterEnabled());
  filter->setPalette(form_.FilterTinted(level) ? tinted_palette_ : filter_palette_);
  SetText(type_names_[i], form_.TypeName(level));
  if (manual_[i] != nullptr) manual_[i]->setChecked(form_.Manual(level));
}

}  // namespace vesk::qt
