// The webcam dialog on real widgets with cameras that make a test pattern.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "capture/jpeg_codec.h"
#include "qt_test_support.h"
#include "rtl/stream.h"
#include "support/api_fixture.h"
#include "support/fake_capture.h"

namespace vesk::test {
namespace {

// Returns null when the dialog has no button of that name. Callers dereference the result
// directly.
QPushButton* ButtonOf(QWidget& w, const char* name) { return w.findChild<QPushButton*>(QLatin1String(name)); }

class WebCamQtTest : public QtApiTest {
 protected:
  // The stream is rewound first because writing left its position at the end. The vector is sized
  // from Size(), so an empty stream yields an empty vector.
  std::vector<std::uint8_t> Bytes(TMemoryStream& s) {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(s.Size()));
    s.SetPosition(0);
    s.ReadBuffer(out.data(), s.Size());
    return out;
  }
};

TEST_F(WebCamQtTest, TwoCamerasPhotoContinuePhotoAndOk) {
  // The two cameras differ in width, 640 and 320. This lets the clipboard image and the decoded
  // JPEG show which camera took the picture.
  auto facility = std::make_unique<FakeFacility>();
  facility->Add({"Встроенная камера", "1.0", 640, 480});
  facility->Add({"USB камера", "2.0", 320, 240});
  ScopedFacility cameras(std::move(facility));
  TMemoryStream stream;
  // err starts at -1, so only a call that actually sets it to success passes ASSERT_API_OK.
  int err = -1;
  WithOpenWindow("WebCamCaptForm", [&] { api_->WebCam_Get_Picture(err, &stream); }, [&](QWidget& dialog) {
    auto* combo = dialog.findChild<QComboBox*>(QStringLiteral("ComboBox1"));
    ASSERT_NE(combo, nullptr);
    EXPECT_TRUE(dialog.findChild<QWidget*>(QStringLiteral("Panel3"))->isVisible()) << "two cameras: a list";
    EXPECT_EQ(combo->count(), 2);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Встроенная камера (1.0)"));
    EXPECT_EQ(dialog.width(), 660);
    // Waiting runs the event loop, so the fake camera can deliver frames to the CaptureWindow
    // label.
    QTest::qWait(100);  // a few preview frames
    EXPECT_FALSE(dialog.findChild<QLabel*>(QStringLiteral("CaptureWindow"))->pixmap().isNull());
    SaveShot(&dialog, "webcam_live");

    // The first click freezes a frame and copies it to the clipboard. The button then offers to
    // continue, and Button2 appears to accept the picture.
    ButtonOf(dialog, "Button1")->click();
    EXPECT_EQ(ButtonOf(dialog, "Button1")->text(), QStringLiteral("Продолжить съемку"));
    EXPECT_TRUE(ButtonOf(dialog, "Button2")->isVisible());
    EXPECT_EQ(QApplication::clipboard()->image().width(), 640) << "the frame goes to the clipboard";
    SaveShot(&dialog, "webcam_frozen");
    // A second click resumes the live preview, and Button2 hides again.
    ButtonOf(dialog, "Button1")->click();
    EXPECT_FALSE(ButtonOf(dialog, "Button2")->isVisible());

    combo->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, which Qt sends only for user choices, so the signal
    // is sent by hand to switch cameras.
    emit combo->activated(1);
    ButtonOf(dialog, "Button1")->click();
    // The picture is frozen on the second camera and accepted. The 320-pixel width checked below
    // proves it came from that camera.
    ButtonOf(dialog, "Button2")->click();
  });
  ASSERT_API_OK(*api_, err);
  EXPECT_EQ(vesk::capture::DecodeJpeg(Bytes(stream)).width, 320);
}

// Loading the file itself is the model's (tests/ui/webcam_model_test.cpp): the
// desktop's file dialog is not driven here.
TEST_F(WebCamQtTest, NoCameraMeansFileMode) {
  // A facility with no cameras puts the dialog in file mode, where only the file button is
  // enabled.
  ScopedFacility cameras(std::make_unique<FakeFacility>());
  TMemoryStream stream;
  int err = -1;
  WithOpenWindow("WebCamCaptForm", [&] { api_->WebCam_Get_Picture(err, &stream); }, [&](QWidget& dialog) {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Выбор файла"));
    EXPECT_FALSE(dialog.findChild<QWidget*>(QStringLiteral("Panel3"))->isVisible());
    EXPECT_FALSE(ButtonOf(dialog, "Button1")->isEnabled());
    EXPECT_FALSE(ButtonOf(dialog, "Button4")->isEnabled());
    EXPECT_TRUE(ButtonOf(dialog, "Button3")->isEnabled());
    EXPECT_FALSE(ButtonOf(dialog, "Button2")->isVisible());
    SaveShot(&dialog, "webcam_file_mode");
    // Escape cancels the dialog: err becomes 255 and nothing is written to the stream.
    QTest::keyClick(&dialog, Qt::Key_Escape);
  });
  EXPECT_EQ(err, 255);
  EXPECT_EQ(stream.Size(), 0);
}

TEST_F(WebCamQtTest, ClosingTheDialogIsACancel) {
  auto facility = std::make_unique<FakeFacility>();
  facility->Add({"Cam", "1"});
  ScopedFacility cameras(std::move(facility));
  TMemoryStream stream;
  int err = -1;
  WithOpenWindow("WebCamCaptForm", [&] { api_->WebCam_Get_Picture(err, &stream); },
            [&](QWidget& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); });
  EXPECT_EQ(err, 255);
  EXPECT_EQ(api_->LastMessage(), "WebCam_Get_Picture - нажали отмену (закрыли окно)");
}

}  // namespace
}  // namespace vesk::test
