#pragma once

// TKLADR_FORM: the address entry form ("КЛАДР") over its toolkit-free model.
// Every control carries the object name of the original form, so hosts and
// tests find them as Windows testers know them. The view forwards what the
// user does and shows the model again; every rule lives in the model.
//
// Enter confirms and Esc cancels wherever the focus is, as the form's key
// preview did, except in a combo box, which keeps those keys to itself.

#include <QDialog>
#include <QPalette>
#include <array>
#include <functional>

namespace vesk::kladr {
class AddressFormModel;
}

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace vesk::qt {

class KladrDialog : public QDialog {
  Q_OBJECT

 public:
  KladrDialog(vesk::kladr::AddressFormModel& form, QWidget* owner);

  // "Ок": the model writes the address list; the dialog closes with 1.
  void Confirm();
  // "Отмена": the dialog closes with 2 and the list stays as it was.
  void Cancel();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void reject() override;

 private:
  static constexpr int kLevels = 5;

  // Brings every control up to the model's state.
  void Sync();
  void SyncCountry();
  void SyncLevel(int level);
  // Makes the combo box take typing (or not), and forwards what is typed.
  void SetEditable(QComboBox* combo, bool editable, const std::function<void(const QString&)>& typed);
  // After an action of the user: the model acted, show what it did.
  template <class Action>
  void Act(Action&& action);

  vesk::kladr::AddressFormModel& form_;
  QCheckBox* CheckBox1_;
  QComboBox* Edit1_;
  std::array<QLineEdit*, kLevels> filters_{};     // Edit11 .. Edit15
  std::array<QComboBox*, kLevels> lists_{};       // ComboBox1 .. ComboBox5
  std::array<QLineEdit*, kLevels> type_names_{};  // Edit2, Edit3, Edit7, Edit8, Edit9
  std::array<QCheckBox*, kLevels> manual_{};      // CheckBox2 .. CheckBox4 at levels 3 to 5
  std::array<int, kLevels> shown_versions_{};
  QLineEdit* Edit4_;
  QRadioButton* RadioButton1_;
  QRadioButton* RadioButton2_;
  QLineEdit* Edit5_;
  QLineEdit* Edit6_;
  QLineEdit* Edit10_;
  QLabel* Label8_;
  QPushButton* Button1_;
  QPushButton* Button2_;
  QPalette filter_palette_;
  QPalette tinted_palette_;
};

}  // namespace vesk::qt
