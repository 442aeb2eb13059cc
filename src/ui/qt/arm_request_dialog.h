#pragma once

// TGet_Arm_data_form: the Qt view of the contract request dialog. It shows
// the toolkit-free ArmRequestForm and forwards what the user does; every rule
// lives in the form.

#include <QDialog>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace vesk::external {
class ArmRequestForm;
}

namespace vesk::qt {

class TGet_Arm_data_form : public QDialog {
  Q_OBJECT

 public:
  explicit TGet_Arm_data_form(vesk::external::ArmRequestForm& form, QWidget* parent = nullptr);

  // "Отправить запрос": copies the fields into the form and sends; closes with
  // result 1 when the answer is accepted.
  void SendRequest();

 private:
  void ApplyKind();
  void ShowError();

  vesk::external::ArmRequestForm& form_;
  QComboBox* sEdit1_;
  QLineEdit* sEdit2_;
  QComboBox* sComboBox1_;
  QLabel* seriesLabel_;
  QLineEdit* sEdit3_;
  QLabel* numberLabel_;
  QLineEdit* sEdit4_;
  QLineEdit* sDateEdit1_;
  QFrame* sPanel3_;
  QPlainTextEdit* Error_Memo_;
  QPushButton* sSpeedButton1_;
  QPushButton* sSpeedButton2_;
};

// Makes the dialog the view of Get_Data_From_ARM_Form (install() does this).
void InstallArmRequestDialog();

}  // namespace vesk::qt
