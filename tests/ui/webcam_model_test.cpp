/*
 * Drives the model behind the webcam dialog against a facility of scripted fake cameras. Each test
 * builds the model over the facility, the path of the stored-format file and an optional
 * getter/setter pair for the remembered camera. Prepare then picks a camera or falls back to file
 * mode. ChooseCamera, TakePhotoOrContinue, LoadFromFile and ApplyVideoFormat change that state,
 * and the tests read captions, visibility flags, form size and the picture. The final test goes
 * through the API call WebCam_Get_Picture, whose UI services run the dialog with a scripted user,
 * and checks what ends up in the caller's stream.
 */
#include <gtest/gtest.h>
#include <linux/videodev2.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "capture/jpeg_codec.h"
#include "rtl/stream.h"
#include "support/api_fixture.h"
#include "support/app_dir_fixture.h"
#include "support/fake_capture.h"
#include "support/scripted_ui.h"
#include "ui/webcam_model.h"

namespace vesk::test {
namespace {

using vesk::ui::WebCamModel;

class WebCamModelTest : public AppDirTest {
 protected:
  // The model keeps the chosen format here as a raw v4l2_pix_format block.
  std::string FormatFile() const { return appDir().string() + "/system/last_web_cam_settings.cfg"; }
  // Writes a real JPEG of a generated pattern at quality 90, so LoadFromFile gets valid input of a
  // known size.
  std::string JpegFile(const std::string& name, int width, int height) {
    const auto bytes = vesk::capture::EncodeJpeg(PatternFrame(width, height, 0), 90);
    const std::string path = appDir().string() + "/" + name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  // Lets a test preset the remembered name and see what Prepare writes back. Passing std::nullopt
  // instead gives the model no memory.
  WebCamModel::RememberedCamera Remembered() {
    return {[this] { return remembered_; }, [this](const AnsiString& t) { remembered_ = t; }};
  }

  FakeFacility facility_;
  AnsiString remembered_;
};

// With an empty facility, Prepare falls to file mode. The photo and format buttons are disabled,
// and OK stays hidden until a file loads.
TEST_F(WebCamModelTest, NoCameraOpensInFileModeAndTakesAFile) {
  WebCamModel dialog(facility_, FormatFile(), Remembered());
  dialog.Prepare();
  EXPECT_TRUE(dialog.FileMode());
  EXPECT_FALSE(dialog.CameraPanelVisible());
  EXPECT_EQ(dialog.FormCaption(), "Выбор файла");
  EXPECT_EQ(dialog.AreaCaption(), "Откройте файл с изображением");
  EXPECT_FALSE(dialog.PhotoEnabled());
  EXPECT_FALSE(dialog.FormatEnabled());
  EXPECT_FALSE(dialog.OkVisible());

  dialog.TakePhotoOrContinue();  // does nothing in file mode
  EXPECT_EQ(dialog.PhotoState(), WebCamModel::Photo::Live);

  // A valid file shows the image, clears the hint caption and takes its size from the decoded
  // JPEG.
  dialog.LoadFromFile(JpegFile("photo.jpg", 64, 48));
  EXPECT_TRUE(dialog.OkVisible());
  EXPECT_TRUE(dialog.ImageVisible());
  EXPECT_EQ(dialog.AreaCaption(), "");
  EXPECT_EQ(dialog.Picture().width, 64);
}

// Three bad inputs each throw CaptureError: text named like a picture, a missing file and a JPEG
// cut to a third. Each leaves the state Prepare set: photo enabled because a camera exists, OK
// hidden, picture empty.
TEST_F(WebCamModelTest, AFileThatIsNotAJpegIsRefusedAndChangesNothing) {
  facility_.Add({"Cam", "1.0"});
  WebCamModel dialog(facility_, FormatFile(), std::nullopt);
  dialog.Prepare();
  const std::string notJpeg = appDir().string() + "/notes.jpg";
  std::ofstream(notJpeg) << "just text, named like a picture";
  EXPECT_THROW(dialog.LoadFromFile(notJpeg), vesk::capture::CaptureError);
  EXPECT_THROW(dialog.LoadFromFile(appDir().string() + "/missing.jpg"), vesk::capture::CaptureError);
  // A damaged JPEG: a real header cut short.
  auto bytes = vesk::capture::EncodeJpeg(PatternFrame(32, 32, 0), 90);
  bytes.resize(bytes.size() / 3);
  const std::string cut = appDir().string() + "/cut.jpg";
  std::ofstream(cut, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                             static_cast<std::streamsize>(bytes.size()));
  EXPECT_THROW(dialog.LoadFromFile(cut), vesk::capture::CaptureError);
  EXPECT_TRUE(dialog.PhotoEnabled());
  EXPECT_FALSE(dialog.OkVisible());
  EXPECT_TRUE(dialog.Picture().Empty());
}

// The form is the video plus 20 wide and plus 116 high (34+32+50). 640x480 gives 660x596. Large
// video is limited by the screen: 1920x1080 on 1280x800 gives 1250x730. Small video is widened to
// 447, while its height stays 240+116=356.
TEST_F(WebCamModelTest, FormFitsTheVideoWithinTheScreen) {
  struct Case {
    int width, height, screenW, screenH, formW, formH;
  };
  const Case cases[] = {
      {640, 480, 1920, 1080, 660, 34 + 480 + 32 + 50},
      {1920, 1080, 1280, 800, 1250, 730},   // limited by the screen
      {320, 240, 1920, 1080, 447, 356},     // never narrower than designed
  };
  for (const Case& c : cases) {
    FakeFacility facility;
    facility.Add({"Cam", "1.0", c.width, c.height});
    WebCamModel dialog(facility, FormatFile(), std::nullopt);
    dialog.SetScreen(c.screenW, c.screenH);
    dialog.Prepare();
    EXPECT_FALSE(dialog.CameraPanelVisible()) << "one camera: no list";
    EXPECT_EQ(dialog.FormWidth(), c.formW) << c.width;
    EXPECT_EQ(dialog.FormHeight(), c.formH) << c.width;
  }
}

// Entries are named "name (version)". A remembered name that matches selects that entry and
// becomes the caption. One that matches nothing selects index 0 and is overwritten with the first
// camera's name.
TEST_F(WebCamModelTest, RememberedCameraIsChosenElseTheFirstIsStored) {
  facility_.Add({"Front", "2.1"});
  facility_.Add({"Back", "3.0"});
  remembered_ = "Back (3.0)";
  {
    WebCamModel dialog(facility_, FormatFile(), Remembered());
    dialog.Prepare();
    EXPECT_TRUE(dialog.CameraPanelVisible());
    EXPECT_EQ(dialog.ListIndex(), 1);
    EXPECT_EQ(dialog.FormCaption(), "Back (3.0)");
  }
  remembered_ = "Unplugged (1.0)";
  WebCamModel dialog(facility_, FormatFile(), Remembered());
  dialog.Prepare();
  EXPECT_EQ(dialog.ListIndex(), 0);
  EXPECT_EQ(remembered_, "Front (2.1)");
}

// A driver that cannot connect is marked kConnectFailed by Prepare. Choosing an uninitialised one
// gives kNotInitialized and no device. Only the working driver yields a device and a live preview
// frame.
TEST_F(WebCamModelTest, UnusableDriversAreMarkedAndNoneLeftMeansFileMode) {
  FakeCamera broken{"Broken", "1"};
  broken.connects = false;
  FakeCamera idle{"Idle", "1"};
  idle.initialized = false;
  facility_.Add(broken);
  facility_.Add(idle);
  facility_.Add({"Good", "1"});
  WebCamModel dialog(facility_, FormatFile(), std::nullopt);
  dialog.Prepare();
  EXPECT_EQ(dialog.DriverState(0), WebCamModel::kConnectFailed);
  EXPECT_FALSE(dialog.FileMode()) << "two drivers are still usable";
  dialog.ChooseCamera(1);
  EXPECT_EQ(dialog.DriverState(1), WebCamModel::kNotInitialized);
  EXPECT_EQ(dialog.Device(), nullptr);
  dialog.ChooseCamera(2);
  EXPECT_NE(dialog.Device(), nullptr);
  EXPECT_TRUE(dialog.CaptureVisible());
  EXPECT_TRUE(dialog.PollPreview().has_value());

  // With no usable driver left, the model falls back to file mode and its caption.
  FakeFacility onlyBroken;
  onlyBroken.Add(broken);
  WebCamModel none(onlyBroken, FormatFile(), std::nullopt);
  none.Prepare();
  EXPECT_TRUE(none.FileMode());
  EXPECT_EQ(none.FormCaption(), "Выбор файла");
}

// The first call freezes the current frame: OK shown, live capture hidden, caption switched. The
// second call resumes the preview.
TEST_F(WebCamModelTest, PhotoFreezesAFrameAndContinueReturnsToThePreview) {
  facility_.Add({"Cam", "1", 160, 120});
  FakeCamera mute{"Mute", "1", 160, 120};
  mute.answers = false;
  facility_.Add(mute);
  WebCamModel dialog(facility_, FormatFile(), std::nullopt);
  dialog.Prepare();

  dialog.TakePhotoOrContinue();
  EXPECT_EQ(dialog.PhotoState(), WebCamModel::Photo::Frozen);
  EXPECT_EQ(dialog.PhotoCaption(), "Продолжить съемку");
  EXPECT_TRUE(dialog.OkVisible());
  EXPECT_FALSE(dialog.CaptureVisible());
  EXPECT_EQ(dialog.Picture().width, 160);
  const auto frozen = dialog.Picture().rgb;

  dialog.TakePhotoOrContinue();
  EXPECT_EQ(dialog.PhotoCaption(), "Сделать фото");
  EXPECT_FALSE(dialog.OkVisible());
  EXPECT_TRUE(dialog.CaptureVisible());

  // A camera that stops answering: a clear message, the picture stays.
  dialog.ChooseCamera(1);
  dialog.TakePhotoOrContinue();
  EXPECT_NE(dialog.TakeProblem().find("не ответила"), std::string::npos);
  EXPECT_EQ(dialog.Picture().rgb, frozen);
}

// Without a stored file Prepare sets no format, and a cancelled format dialog writes nothing. A
// chosen format is written as one v4l2_pix_format block and resizes the form to 1280+20=1300.
TEST_F(WebCamModelTest, ChosenFormatIsStoredAndGivenToTheNextCamera) {
  FakeCamera cam{"Cam", "1", 640, 480};
  cam.formats = {{V4L2_PIX_FMT_YUYV, 640, 480, "YUYV 640x480"}, {V4L2_PIX_FMT_YUYV, 1280, 720, "YUYV 1280x720"}};
  facility_.Add(cam);
  facility_.Add(cam);
  WebCamModel dialog(facility_, FormatFile(), std::nullopt);
  dialog.Prepare();
  EXPECT_TRUE(facility_.FormatsSet().empty()) << "no file yet: the camera keeps its format";

  dialog.ApplyVideoFormat(std::nullopt);  // the dialog was cancelled
  EXPECT_FALSE(std::filesystem::exists(FormatFile()));

  dialog.ApplyVideoFormat(cam.formats[1]);
  ASSERT_TRUE(std::filesystem::exists(FormatFile()));
  EXPECT_EQ(std::filesystem::file_size(FormatFile()), sizeof(v4l2_pix_format));
  EXPECT_EQ(dialog.FormWidth(), 1300);

  // Choosing another camera hands it the stored block, so it opens at 1280x720.
  dialog.ChooseCamera(1);  // another camera gets the stored block
  EXPECT_EQ(dialog.Device()->ImageSize().width, 1280);
  v4l2_pix_format pix{};
  // FormatsSet records the raw blocks handed to cameras; the last one is read back to check its
  // height.
  std::memcpy(&pix, facility_.FormatsSet().back().data(), sizeof pix);
  EXPECT_EQ(pix.height, 720u);
}

// UI services whose webcam dialog runs a scripted user.
class WebCamUi : public ScriptedUi {
 public:
  // Called with the live model in place of a user; when empty, the dialog returns untouched.
  std::function<void(WebCamModel&)> user;
  void RunWebCamDialog(WebCamModel& dialog) override {
    if (user) user(dialog);
  }
};

class WebCamApiTest : public ApiTest {};

// The stream starts with 5000 bytes of filler. After a photo and Confirm it must hold only the
// JPEG, with the position at its end, and the camera's name must be stored in a global variable.
// Cancelling sets err to 255, records a message and empties the stream.
TEST_F(WebCamApiTest, PictureArrivesAsJpegAloneAndCancelEmptiesTheStream) {
  auto facility = std::make_unique<FakeFacility>();
  facility->Add({"Cam", "1", 320, 240});
  ScopedFacility cameras(std::move(facility));
  auto ui = std::make_unique<WebCamUi>();
  WebCamUi* script = ui.get();
  vesk::ui::ScopedUiServices guard(std::move(ui));

  TMemoryStream stream;
  const std::string old(5000, 'x');
  stream.WriteBuffer(old.data(), static_cast<std::int64_t>(old.size()));
  script->user = [](WebCamModel& dialog) {
    dialog.TakePhotoOrContinue();
    dialog.Confirm();
  };
  int err = -1;
  api_->WebCam_Get_Picture(err, &stream);
  ASSERT_API_OK(*api_, err);
  EXPECT_EQ(stream.Position(), stream.Size());
  // Rewinds before reading, because the call leaves the position at the end.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(stream.Size()));
  stream.SetPosition(0);
  stream.ReadBuffer(bytes.data(), stream.Size());
  const auto picture = vesk::capture::DecodeJpeg(bytes);
  EXPECT_EQ(picture.width, 320);
  EXPECT_EQ(api_->vrGetVariable(err, "_vesk_global_last_used_web_cam_", 0, 0, 0, 0, 0, 0), "Cam (1)");

  script->user = [](WebCamModel& dialog) { dialog.Cancel(); };
  api_->WebCam_Get_Picture(err, &stream);
  EXPECT_EQ(err, 255);
  EXPECT_EQ(api_->LastMessage(), "WebCam_Get_Picture - нажали отмену (закрыли окно)");
  EXPECT_EQ(stream.Size(), 0);
}

}  // namespace
}  // namespace vesk::test
