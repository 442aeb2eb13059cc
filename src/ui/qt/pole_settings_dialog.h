#pragma once

// TPoleSettingsForm: the field position editor over its toolkit-free model.
// Every control carries the object name of the original form, so hosts and
// tests find them as Windows testers know them.

#include <QDialog>

namespace vesk::print {
class PoleSettingsModel;
}

class QComboBox;
class QFrame;
class QScrollBar;
class QSpinBox;

namespace vesk::qt {

class PoleSettingsDialog : public QDialog {
  Q_OBJECT
 public:
  PoleSettingsDialog(vesk::print::PoleSettingsModel& model, QWidget* owner);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void reject() override;

 private:
  void ShowSelection();
  void Save();
  void Cancel();

  vesk::print::PoleSettingsModel& model_;
  QComboBox* pole_;
  QSpinBox* x_;
  QSpinBox* y_;
  QSpinBox* shift_x_;
  QSpinBox* shift_y_;
  QScrollBar* sb1_;
  QScrollBar* sb2_;
  QFrame* sp_;
  bool updating_ = false;
};

}  // namespace vesk::qt
