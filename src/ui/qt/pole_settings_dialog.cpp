#include "ui/qt/pole_settings_dialog.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>

#include "print/pole_settings_model.h"

namespace vesk::qt {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

QSpinBox* Numeric(const char* name, QWidget* parent) {
  auto* edit = new QSpinBox(parent);
  edit->setObjectName(QLatin1String(name));
  edit->setRange(-100000, 100000);
  return edit;
}

QPushButton* Button(const char* name, const char* caption, const char* hint, QWidget* parent) {
  auto* b = new QPushButton(QString::fromUtf8(caption), parent);
  b->setObjectName(QLatin1String(name));
  b->setToolTip(QString::fromUtf8(hint));
  b->setAutoDefault(false);
  return b;
}

QFrame* Shape(const char* name, QColor fill, QWidget* parent, bool transparent = false) {
  auto* f = new QFrame(parent);
  f->setObjectName(QLatin1String(name));
  f->setStyleSheet(transparent ? QStringLiteral("QFrame { border: 1px solid black; background: transparent; }")
                               : QStringLiteral("QFrame { background: %1; }").arg(fill.name()));
  return f;
}

}  // namespace

PoleSettingsDialog::PoleSettingsDialog(vesk::print::PoleSettingsModel& model, QWidget* owner)
    : QDialog(owner), model_(model) {
  setObjectName(QStringLiteral("PoleSettingsForm"));
  setWindowTitle(QString::fromUtf8(vesk::print::PoleSettingsModel::kCaption));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

  pole_ = new QComboBox(this);
  pole_->setObjectName(QStringLiteral("Pole"));
  for (const AnsiString& name : model_.Names()) pole_->addItem(Q(name));
  x_ = Numeric("X", this);
  y_ = Numeric("Y", this);
  auto* note = new QLabel(QStringLiteral("Абсолютные значения координат относительно листа"), this);
  note->setObjectName(QStringLiteral("Label5"));
  note->setStyleSheet(QStringLiteral("color: maroon;"));
  note->setWordWrap(true);

  auto* coords = new QGridLayout;
  coords->addWidget(pole_, 0, 0, 1, 2);
  coords->addWidget(new QLabel(QStringLiteral("По горизонтали:"), this), 1, 0);
  coords->addWidget(x_, 1, 1);
  coords->addWidget(new QLabel(QStringLiteral("По вертикали:"), this), 2, 0);
  coords->addWidget(y_, 2, 1);
  coords->addWidget(note, 3, 0, 1, 2);

  // The small preview: a silver area, the white sheet and the frame `sp`
  // over the part of the form that is visible.
  auto* previewLabel = new QLabel(QStringLiteral("Просмотр формы:"), this);
  previewLabel->setObjectName(QStringLiteral("Label1"));
  auto* area = Shape("Shape1", QColor(Qt::lightGray), this);
  area->setFixedSize(120, 220);
  auto* sheet = Shape("Shape2", QColor(Qt::white), area);
  sheet->setGeometry(20, 10, 80, 200);
  sp_ = Shape("sp", QColor(), area, true);
  sp_->setGeometry(16, 10, 88, 40);
  sb1_ = new QScrollBar(Qt::Horizontal, this);
  sb1_->setObjectName(QStringLiteral("SB1"));
  sb2_ = new QScrollBar(Qt::Vertical, this);
  sb2_->setObjectName(QStringLiteral("SB2"));
  sb1_->setRange(0, model_.Horizontal().max);
  sb1_->setValue(model_.Horizontal().position);
  sb2_->setRange(0, model_.Vertical().max);
  sb2_->setValue(model_.Vertical().position);
  auto* preview = new QGridLayout;
  preview->addWidget(previewLabel, 0, 0, 1, 2);
  preview->addWidget(area, 1, 0);
  preview->addWidget(sb2_, 1, 1);
  preview->addWidget(sb1_, 2, 0);

  shift_x_ = Numeric("RxCalcEdit1", this);
  shift_y_ = Numeric("RxCalcEdit2", this);
  auto* shiftAll = Button("Button3", "Сдвинуть все", "Сохранить настройки формы", this);
  auto* shift = new QGridLayout;
  shift->addWidget(new QLabel(QStringLiteral("Сдвинуть все поля на:"), this), 0, 0, 1, 2);
  shift->addWidget(new QLabel(QStringLiteral("По горизонтали:"), this), 1, 0);
  shift->addWidget(shift_x_, 1, 1);
  shift->addWidget(new QLabel(QStringLiteral("По вертикали:"), this), 2, 0);
  shift->addWidget(shift_y_, 2, 1);
  shift->addWidget(shiftAll, 3, 0, 1, 2);

  auto* restore = Button("Button4", "Восстановить по умолчанию и закрыть", "Сохранить настройки формы", this);
  auto* save = Button("Button1", "Сохранить", "Сохранить настройки формы", this);
  auto* cancel = Button("Button2", "Отменить", "Отказаться от сохранения настроек", this);
  cancel->setDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(restore);
  buttons->addStretch();
  buttons->addWidget(save);
  buttons->addWidget(cancel);

  auto* top = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  left->addLayout(coords);
  left->addSpacing(12);
  left->addLayout(shift);
  left->addStretch();
  top->addLayout(left);
  top->addLayout(preview);
  auto* root = new QVBoxLayout(this);
  root->addLayout(top);
  root->addLayout(buttons);

  connect(pole_, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (updating_) return;
    model_.Choose(index);
    ShowSelection();
  });
  connect(x_, &QSpinBox::valueChanged, this, [this](int v) {
    if (!updating_) model_.SetX(v);
  });
  connect(y_, &QSpinBox::valueChanged, this, [this](int v) {
    if (!updating_) model_.SetY(v);
  });
  connect(sb1_, &QScrollBar::valueChanged, this, [this](int v) { model_.ScrollHorizontally(v); });
  connect(sb2_, &QScrollBar::valueChanged, this, [this](int v) {
    model_.ScrollVertically(v);
    sp_->move(sp_->x(), model_.FrameTop() - 100 + 10);
  });
  connect(shiftAll, &QPushButton::clicked, this, [this] {
    model_.ShiftAll(shift_x_->value(), shift_y_->value());
    ShowSelection();
  });
  connect(save, &QPushButton::clicked, this, &PoleSettingsDialog::Save);
  connect(cancel, &QPushButton::clicked, this, &PoleSettingsDialog::Cancel);
  connect(restore, &QPushButton::clicked, this, [this] {
    model_.RestoreDefaults();
    done(QDialog::Accepted);
  });

  // Key preview: Enter and Esc reach the form before the focused control.
  for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);

  updating_ = true;
  pole_->setCurrentIndex(model_.ListIndex());
  updating_ = false;
  ShowSelection();
}

void PoleSettingsDialog::ShowSelection() {
  updating_ = true;
  x_->setValue(model_.X());
  y_->setValue(model_.Y());
  updating_ = false;
}

void PoleSettingsDialog::Save() {
  model_.Save();
  done(QDialog::Accepted);
}

void PoleSettingsDialog::Cancel() {
  model_.Cancel();
  done(QDialog::Rejected);
}

void PoleSettingsDialog::reject() { Cancel(); }

bool PoleSettingsDialog::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      Save();
      return true;
    }
    if (key == Qt::Key_Escape) {
      Cancel();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// The form sees keys first: Enter saves and Esc cancels wherever the focus is.
void PoleSettingsDialog::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      Save();
      return;
    case Qt::Key_Escape:
      Cancel();
      return;
    default:
      QDialog::keyPressEvent(event);
  }
}

}  // namespace vesk::qt
