/*
 * Builds the Qt webcam dialog over a WebCamModel that holds all state and decisions. The widgets
 * only forward clicks and camera choices to the model, then call Sync to copy its captions,
 * visibility and enabled flags back. A 10 ms timer polls the model for preview frames and paints
 * each one into the capture label. The taken or loaded picture is scaled into the image label on
 * every Sync and resize. A local settings dialog lists the camera's formats and controls: slider
 * moves reach the device at once, while a format choice reaches the model only through the format
 * page.
 */
#include "ui/qt/webcam_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "capture/capture_facility.h"
#include "ui/webcam_model.h"

namespace vesk::qt {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The QImage is built over the frame's own RGB buffer with its row stride and does not own it;
// copy() gives the image its own pixels so it outlives the frame.
QImage ImageOf(const vesk::capture::Frame& frame) {
  return QImage(frame.rgb.data(), frame.width, frame.height, static_cast<qsizetype>(frame.RowBytes()),
                QImage::Format_RGB888)
      .copy();
}

// Buttons are placed by fixed geometry at y 5, 25 high, with no layout. Auto-default is off so
// that a focused button does not become the dialog's default and catch Enter.
QPushButton* Button(const char* name, const char* caption, int left, int width, QWidget* parent) {
  auto* b = new QPushButton(QString::fromUtf8(caption), parent);
  b->setObjectName(QLatin1String(name));
  b->setGeometry(left, 5, width, 25);
  b->setAutoDefault(false);
  return b;
}

// The camera's settings: formats, controls, what it shows, how it compresses.
class DriverDialog : public QDialog {
 public:
  // Tabs are added in the order format, source, display, compression, so `page` 0..3 selects them
  // in that order. The format row is preselected where width and height match the current image
  // size. When several rows match, the last wins; when none does, no row is selected and Chosen
  // gives nullopt.
  DriverDialog(vesk::capture::CaptureDevice& device, int page, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("CaptureDriverDialog"));
    setWindowTitle(QStringLiteral("Настройки камеры"));
    auto* tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("Pages"));

    formats_ = new QListWidget;
    formats_->setObjectName(QStringLiteral("Formats"));
    const vesk::capture::FrameSize now = device.ImageSize();
    choices_ = device.Formats();
    for (std::size_t i = 0; i < choices_.size(); ++i) {
      formats_->addItem(Q(choices_[i].description));
      if (choices_[i].width == now.width && choices_[i].height == now.height) formats_->setCurrentRow(static_cast<int>(i));
    }
    tabs->addTab(formats_, QStringLiteral("Формат видео"));

    auto* source = new QWidget;
    auto* controls = new QFormLayout(source);
    for (const vesk::capture::DeviceControl& c : device.Controls()) {
      auto* slider = new QSlider(Qt::Horizontal);
      slider->setRange(c.minimum, c.maximum);
      slider->setSingleStep(c.step);
      slider->setValue(c.value);
      const std::uint32_t id = c.id;
      // The device is captured by reference, so it must outlive the dialog. Each slider move is
      // sent to the device immediately, and Cancel does not undo it.
      connect(slider, &QSlider::valueChanged, this, [&device, id](int v) { device.SetControl(id, v); });
      controls->addRow(Q(c.name), slider);
    }
    tabs->addTab(source, QStringLiteral("Источник видео"));

    auto* display = new QLabel(QStringLiteral("Изображение %1 x %2").arg(now.width).arg(now.height));
    display->setAlignment(Qt::AlignCenter);
    tabs->addTab(display, QStringLiteral("Отображение"));
    auto* compression = new QLabel(QStringLiteral("MJPEG передается как есть, YUYV преобразуется в RGB"));
    compression->setWordWrap(true);
    tabs->addTab(compression, QStringLiteral("Сжатие"));
    tabs->setCurrentIndex(page);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* root = new QVBoxLayout(this);
    root->addWidget(tabs);
    root->addWidget(buttons);
  }

  // The format at the selected row, or nullopt when no row is selected.
  std::optional<vesk::capture::FormatChoice> Chosen() const {
    const int row = formats_->currentRow();
    if (row < 0 || row >= static_cast<int>(choices_.size())) return std::nullopt;
    return choices_[static_cast<std::size_t>(row)];
  }

 private:
  QListWidget* formats_;
  std::vector<vesk::capture::FormatChoice> choices_;
};

}  // namespace

WebCamDialog::WebCamDialog(vesk::ui::WebCamModel& model, QWidget* owner) : QDialog(owner), model_(model) {
  setObjectName(QStringLiteral("WebCamCaptForm"));
  resize(vesk::ui::WebCamModel::kDesignWidth, vesk::ui::WebCamModel::kDesignHeight);

  panel3_ = new QWidget(this);
  panel3_->setObjectName(QStringLiteral("Panel3"));
  panel3_->setFixedHeight(vesk::ui::WebCamModel::kCameraPanelHeight);
  combo_ = new QComboBox(panel3_);
  combo_->setObjectName(QStringLiteral("ComboBox1"));
  // Combo rows follow the model's entry order, so a row index is passed straight to ChooseCamera.
  for (const AnsiString& entry : model_.Entries()) combo_->addItem(Q(entry));
  auto* panel3Layout = new QVBoxLayout(panel3_);
  panel3Layout->setContentsMargins(4, 4, 4, 4);
  panel3Layout->addWidget(combo_);

  panel1_ = new QWidget(this);
  panel1_->setObjectName(QStringLiteral("Panel1"));
  caption_ = new QLabel(panel1_);
  caption_->setAlignment(Qt::AlignCenter);
  QFont big = caption_->font();
  big.setPixelSize(28);
  caption_->setFont(big);
  caption_->setWordWrap(true);
  capture_ = new QLabel(panel1_);
  capture_->setObjectName(QStringLiteral("CaptureWindow"));
  capture_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  image_ = new QLabel(panel1_);
  image_->setObjectName(QStringLiteral("Image1"));
  image_->setAlignment(Qt::AlignCenter);

  auto* panel2 = new QWidget(this);
  panel2->setObjectName(QStringLiteral("Panel2"));
  panel2->setFixedHeight(vesk::ui::WebCamModel::kButtonPanelHeight);
  // Left edges leave a gap of four to five pixels between buttons: for example, 5 + 118 = 123, and
  // the next button starts at 127.
  button1_ = Button("Button1", "Сделать фото", 5, 118, panel2);
  button3_ = Button("Button3", "Загрузить из файла", 127, 118, panel2);
  button2_ = Button("Button2", "Ок", 250, 75, panel2);
  button4_ = Button("Button4", "Формат видео...", 328, 98, panel2);

  menu_ = new QMenu(this);
  menu_->setObjectName(QStringLiteral("PopupMenu1"));
  // Each row is an action's object name and its text. `pages` maps the row at the same index to a
  // settings page: compression 3, display 2, format 0, source 1.
  const char* items[][2] = {{"capDlgVideoCompression1", "capDlgVideoCompression"},
                            {"capDlgVideoDisplay1", "capDlgVideoDisplay"},
                            {"capDlgVideoFormat1", "capDlgVideoFormat"},
                            {"capDlgVideoSource1", "capDlgVideoSource"}};
  const int pages[] = {3, 2, 0, 1};
  for (int i = 0; i < 4; ++i) {
    QAction* a = menu_->addAction(QString::fromLatin1(items[i][1]));
    a->setObjectName(QLatin1String(items[i][0]));
    const int page = pages[i];
    connect(a, &QAction::triggered, this, [this, page] { OpenDriverDialog(page); });
    // The format action is shown bold because it opens the same page as a plain click on the
    // button.
    if (page == 0) {
      QFont bold = a->font();
      bold.setBold(true);
      a->setFont(bold);  // the default item
    }
  }
  // The pop-up menu opens on a right-click of the format button, at the click point mapped to
  // screen coordinates.
  button4_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(button4_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { menu_->popup(button4_->mapToGlobal(at)); });

  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);
  root->addWidget(panel3_);
  // Only the middle panel stretches, so it takes all height left between the two fixed-height
  // panels.
  root->addWidget(panel1_, 1);
  root->addWidget(panel2);

  // `activated` fires only on a user's choice and not on the setCurrentIndex in Sync, so Sync
  // cannot loop back into ChooseCamera.
  connect(combo_, &QComboBox::activated, this, [this](int index) {
    model_.ChooseCamera(index);
    Sync();
  });
  connect(button1_, &QPushButton::clicked, this, [this] {
    model_.TakePhotoOrContinue();
    // When the photo is frozen and the picture holds pixels, the picture is also put on the
    // clipboard as an image.
    if (model_.PhotoState() == vesk::ui::WebCamModel::Photo::Frozen && !model_.Picture().Empty())
      QApplication::clipboard()->setImage(ImageOf(model_.Picture()));
    Sync();
  });
  connect(button3_, &QPushButton::clicked, this, [this] {
    const QString file = QFileDialog::getOpenFileName(this, QString(), QString(), QStringLiteral("jpg (*.jpg)"));
    // An empty name means the file dialog was cancelled, and nothing changes.
    if (file.isEmpty()) return;
    try {
      model_.LoadFromFile(file.toStdString());
    } catch (const std::exception& e) {
      // A load failure is shown as a warning; Sync still runs afterwards so the view matches
      // whatever state the model kept.
      QMessageBox::warning(this, windowTitle(), QString::fromUtf8(e.what()));
    }
    Sync();
  });
  connect(button2_, &QPushButton::clicked, this, [this] {
    // Ending with done() instead of reject() keeps model_.Cancel() from running after Confirm.
    model_.Confirm();
    done(QDialog::Accepted);
  });
  connect(button4_, &QPushButton::clicked, this, [this] { OpenDriverDialog(0); });

  preview_ = new QTimer(this);
  preview_->setInterval(10);  // polls; the camera sets the pace
  connect(preview_, &QTimer::timeout, this, &WebCamDialog::PollPreview);
  preview_->start();

  // The screen size is given to the model before Sync and before the model's form size is read for
  // the final resize.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    model_.SetScreen(screen->availableGeometry().width(), screen->availableGeometry().height());
  Sync();
  resize(model_.FormWidth(), model_.FormHeight());
}

void WebCamDialog::OpenDriverDialog(int page) {
  vesk::capture::CaptureDevice* device = model_.Device();
  // Without a device there are no settings to show, and nothing happens.
  if (device == nullptr) return;
  DriverDialog dialog(*device, page, this);
  const bool accepted = dialog.exec() == QDialog::Accepted;
  // Only the format page's choice is kept.
  if (page == 0) {
    // On Cancel, or with no row selected, nullopt is passed. The dialog then resizes to the form
    // size the model reports after the change.
    model_.ApplyVideoFormat(accepted ? dialog.Chosen() : std::nullopt);
    resize(model_.FormWidth(), model_.FormHeight());
  }
  Sync();
}

// Copies every model property the view shows. The picture and label geometry are refreshed next,
// and any pending problem is reported last, over the updated dialog.
void WebCamDialog::Sync() {
  setWindowTitle(Q(model_.FormCaption()));
  panel3_->setVisible(model_.CameraPanelVisible());
  combo_->setCurrentIndex(model_.ListIndex());
  caption_->setText(Q(model_.AreaCaption()));
  capture_->setVisible(model_.CaptureVisible());
  image_->setVisible(model_.ImageVisible());
  button1_->setText(Q(model_.PhotoCaption()));
  button1_->setEnabled(model_.PhotoEnabled());
  button4_->setEnabled(model_.FormatEnabled());
  button2_->setVisible(model_.OkVisible());
  ShowPicture();
  // A null event makes resizeEvent skip the base handler and only relay out the labels.
  resizeEvent(nullptr);
  ShowProblem();
}

void WebCamDialog::ShowPicture() {
  // With an empty picture, the image label keeps whatever pixmap it already had.
  if (model_.Picture().Empty()) return;
  const QPixmap pixmap = QPixmap::fromImage(ImageOf(model_.Picture()));
  // The picture is scaled to fit the middle panel with its aspect ratio kept: 640x480 into a
  // 400x400 panel becomes 400x300.
  image_->setPixmap(pixmap.scaled(panel1_->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void WebCamDialog::ShowProblem() {
  const std::string problem = model_.TakeProblem();
  // Only non-empty problem text from the model raises a warning box.
  if (!problem.empty()) QMessageBox::warning(this, windowTitle(), Q(problem));
}

void WebCamDialog::PollPreview() {
  // When the model returns no frame, the capture label keeps showing the last one.
  if (std::optional<vesk::capture::Frame> frame = model_.PollPreview())
    capture_->setPixmap(QPixmap::fromImage(ImageOf(*frame)));
}

void WebCamDialog::resizeEvent(QResizeEvent* event) {
  if (event != nullptr) QDialog::resizeEvent(event);
  // The caption, image and capture labels are stacked over the whole middle panel; the model's
  // visibility flags decide which of them shows.
  const QRect area(QPoint(0, 0), panel1_->size());
  caption_->setGeometry(area);
  image_->setGeometry(area);
  // In file mode, the capture label keeps its previous geometry.
  if (!model_.FileMode()) capture_->setGeometry(area);
  ShowPicture();
}

void WebCamDialog::reject() {
  // Escape, closing the window and any rejection tell the model to cancel before the dialog
  // closes.
  model_.Cancel();
  QDialog::reject();
}

}  // namespace vesk::qt
