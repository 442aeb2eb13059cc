#include "ui/qt/arm_request_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "external/arm_request_form.h"
#include "rtl/date_time.h"

namespace vesk::qt {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The date edit's mask: digits in the short date format's places, with its separator.
QString DateMask() {
  const std::string& format = vesk::rtl::FormatSettings().ShortDateFormat;
  QString mask;
  for (const char c : format) mask += (c == 'd' || c == 'm' || c == 'y') ? QChar('9') : QChar(c);
  return mask + QStringLiteral(";_");
}

}  // namespace

TGet_Arm_data_form::TGet_Arm_data_form(vesk::external::ArmRequestForm& form, QWidget* parent)
    : QDialog(parent), form_(form) {
  setObjectName(QStringLiteral("Get_Arm_data_form"));
  setWindowTitle(Q(vesk::external::kArmFormCaption));
  setModal(true);

  sEdit1_ = new QComboBox(this);
  sEdit1_->setObjectName(QStringLiteral("sEdit1"));
  for (const auto& s : form_.PolicySeriesList()) sEdit1_->addItem(Q(s));
  sEdit1_->setEditable(!form_.PolicySeriesIsFixedList());
  if (form_.PolicySeriesIsFixedList())
    sEdit1_->setCurrentIndex(-1);
  else
    sEdit1_->setEditText(Q(form_.policySeries));
  sEdit2_ = new QLineEdit(this);
  sEdit2_->setObjectName(QStringLiteral("sEdit2"));
  sComboBox1_ = new QComboBox(this);
  sComboBox1_->setObjectName(QStringLiteral("sComboBox1"));
  for (const auto& k : form_.Kinds()) sComboBox1_->addItem(Q(k.text), k.kind);
  sComboBox1_->setCurrentIndex(form_.SelectedKindIndex());
  seriesLabel_ = new QLabel(QStringLiteral("Серия"), this);
  sEdit3_ = new QLineEdit(this);
  sEdit3_->setObjectName(QStringLiteral("sEdit3"));
  numberLabel_ = new QLabel(QStringLiteral("Номер"), this);
  sEdit4_ = new QLineEdit(this);
  sEdit4_->setObjectName(QStringLiteral("sEdit4"));
  sDateEdit1_ = new QLineEdit(this);
  sDateEdit1_->setObjectName(QStringLiteral("sDateEdit1"));
  sDateEdit1_->setInputMask(DateMask());

  sPanel3_ = new QFrame(this);
  sPanel3_->setObjectName(QStringLiteral("sPanel3"));
  sPanel3_->setFrameShape(QFrame::StyledPanel);
  Error_Memo_ = new QPlainTextEdit(sPanel3_);
  Error_Memo_->setObjectName(QStringLiteral("Error_Memo"));
  Error_Memo_->setReadOnly(true);
  Error_Memo_->setMaximumHeight(80);
  Error_Memo_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  Error_Memo_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* panelLayout = new QVBoxLayout(sPanel3_);
  panelLayout->addWidget(Error_Memo_);
  sPanel3_->hide();

  sSpeedButton1_ = new QPushButton(QStringLiteral("Отправить запрос"), this);
  sSpeedButton1_->setObjectName(QStringLiteral("sSpeedButton1"));
  sSpeedButton1_->setDefault(true);
  sSpeedButton2_ = new QPushButton(QStringLiteral("Закрыть"), this);
  sSpeedButton2_->setObjectName(QStringLiteral("sSpeedButton2"));

  auto* fields = new QFormLayout;
  fields->addRow(QStringLiteral("Серия полиса"), sEdit1_);
  fields->addRow(QStringLiteral("Номер полиса"), sEdit2_);
  fields->addRow(sComboBox1_);
  auto* document = new QHBoxLayout;
  document->addWidget(seriesLabel_);
  document->addWidget(sEdit3_);
  document->addWidget(numberLabel_);
  document->addWidget(sEdit4_);
  document->addWidget(sDateEdit1_);
  fields->addRow(document);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(sSpeedButton1_);
  buttons->addWidget(sSpeedButton2_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(fields);
  layout->addWidget(sPanel3_);
  layout->addLayout(buttons);
  setMinimumWidth(460);

  connect(sComboBox1_, &QComboBox::currentIndexChanged, this, [this](int index) {
    form_.SelectKind(index);
    ApplyKind();
  });
  connect(sSpeedButton1_, &QPushButton::clicked, this, &TGet_Arm_data_form::SendRequest);
  connect(sSpeedButton2_, &QPushButton::clicked, this, [this] { done(2); });
  ApplyKind();
}

void TGet_Arm_data_form::ApplyKind() {
  const bool document = form_.DocumentFieldsVisible();
  seriesLabel_->setVisible(document);
  sEdit3_->setVisible(document);
  numberLabel_->setVisible(document);
  sEdit4_->setVisible(document);
  sDateEdit1_->setVisible(form_.DateVisible());
}

void TGet_Arm_data_form::SendRequest() {
  form_.policySeries = sEdit1_->currentText().toStdString();
  form_.policyNumber = sEdit2_->text().toStdString();
  form_.documentSeries = sEdit3_->text().toStdString();
  form_.documentNumber = sEdit4_->text().toStdString();
  form_.dateText = sDateEdit1_->text().toStdString();
  const auto outcome = form_.Send();
  if (outcome == vesk::external::ArmRequestForm::SendOutcome::Accepted) {
    done(1);
    return;
  }
  ShowError();
}

void TGet_Arm_data_form::ShowError() {
  if (!form_.ErrorVisible()) return;
  Error_Memo_->setPlainText(Q(form_.ErrorText()));
  sPanel3_->show();
}

void InstallArmRequestDialog() {
  vesk::external::SetArmFormRunner([](vesk::external::ArmRequestForm& form) {
    if (QApplication::instance() == nullptr) return 0;
    TGet_Arm_data_form dialog(form, QApplication::activeWindow());
    return dialog.exec();
  });
}

}  // namespace vesk::qt
