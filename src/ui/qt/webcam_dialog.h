#pragma once

// TWebCamCaptForm: the webcam dialog over its toolkit-free model, with the
// original form's component names. The preview shows the camera's frames as
// they arrive; "Формат видео..." and its pop-up menu open the camera's
// settings dialog on the matching page.

#include <QDialog>

namespace vesk::ui {
class WebCamModel;
}

class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QTimer;
class QWidget;

namespace vesk::qt {

class WebCamDialog : public QDialog {
  Q_OBJECT
 public:
  WebCamDialog(vesk::ui::WebCamModel& model, QWidget* owner);

  // Opens the camera's settings on a page: 0 format, 1 source, 2 display, 3 compression.
  void OpenDriverDialog(int page);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void reject() override;

 private:
  void Sync();
  void ShowProblem();
  void ShowPicture();
  void PollPreview();

  vesk::ui::WebCamModel& model_;
  QWidget* panel3_;
  QComboBox* combo_;
  QWidget* panel1_;
  QLabel* caption_;
  QLabel* capture_;
  QLabel* image_;
  QPushButton* button1_;
  QPushButton* button2_;
  QPushButton* button3_;
  QPushButton* button4_;
  QMenu* menu_;
  QTimer* preview_;
};

}  // namespace vesk::qt
