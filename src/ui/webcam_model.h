#pragma once

// The webcam dialog (TWebCamCaptForm) without its window: the camera list and
// the state of each driver, the live preview, the frozen frame, file mode and
// a picture loaded from a file, the video format chosen in the format dialog
// (kept in a file for whichever camera is connected next), and the form's size
// fitted to the video. The Qt view shows it and forwards the user's actions;
// tests drive it with a capture facility that makes a test pattern.

#include <array>
#include <chrono>
#include <utility>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "capture/capture_facility.h"
#include "rtl/ansi_string.h"

namespace vesk::ui {

class WebCamModel {
 public:
  // The remembered camera (a global variable); absent when the API object has
  // no open connection.
  struct RememberedCamera {
    std::function<AnsiString()> read;
    std::function<void(const AnsiString&)> store;
  };

  enum class Result { Open, Ok, Cancel };
  enum class Photo { Live = 0, Frozen = 1 };
  // Driver states by index: absent, usable so far, connect failed, connected
  // but unable to capture.
  static constexpr int kAbsent = 0, kUsable = 1, kConnectFailed = -2, kNotInitialized = -1;

  // Design sizes of the form and its panels, in pixels.
  static constexpr int kDesignWidth = 447, kDesignHeight = 530, kCameraPanelHeight = 32, kButtonPanelHeight = 34;
  // The preview's frame interval.
  static constexpr std::chrono::milliseconds kPreviewRate{66};

  WebCamModel(capture::CaptureFacility& facility, std::string formatFile,
              std::optional<RememberedCamera> remembered);
  ~WebCamModel();
  WebCamModel(const WebCamModel&) = delete;
  WebCamModel& operator=(const WebCamModel&) = delete;

  // Fills the camera list, picks the remembered camera (else the first) and
  // connects it.
  void Prepare();
  // The user chose entry `index` of the camera list.
  void ChooseCamera(int index);
  // "Сделать фото" / "Продолжить съемку".
  void TakePhotoOrContinue();
  // "Загрузить из файла" once a file is chosen. CaptureError when it is not a
  // readable JPEG; the dialog keeps the state it had.
  void LoadFromFile(const std::string& path);
  // The format dialog's outcome: nullopt when it was cancelled (the format
  // file is not touched), else the chosen format, which is set on the camera
  // and stored for the next camera connected.
  void ApplyVideoFormat(const std::optional<capture::FormatChoice>& choice);
  void Confirm() { outcome_ = Result::Ok; }
  void Cancel() { outcome_ = Result::Cancel; }
  Result Outcome() const { return outcome_; }

  // The screen the form must fit on (a view sets it before showing).
  void SetScreen(int width, int height);

  // The next preview frame, when the preview runs and one is ready.
  std::optional<capture::Frame> PollPreview();

  // What the view shows.
  const std::vector<AnsiString>& Entries() const { return entries_; }
  int ListIndex() const { return list_index_; }
  int DriverState(int index) const { return states_.at(static_cast<std::size_t>(index)); }
  bool FileMode() const { return no_camera_; }
  Photo PhotoState() const { return photo_; }
  bool CameraPanelVisible() const { return camera_panel_visible_; }
  bool ImageVisible() const { return image_visible_; }
  bool OkVisible() const { return ok_visible_; }
  bool PhotoEnabled() const { return photo_enabled_; }
  bool FormatEnabled() const { return format_enabled_; }
  bool CaptureVisible() const { return capture_visible_; }
  const AnsiString& PhotoCaption() const { return photo_caption_; }
  const AnsiString& AreaCaption() const { return area_caption_; }
  const AnsiString& FormCaption() const { return form_caption_; }
  int FormWidth() const { return form_width_; }
  int FormHeight() const { return form_height_; }
  // The frozen frame or the loaded file; empty until there is one.
  const capture::Frame& Picture() const { return picture_; }
  // The connected camera, nullptr in file mode or when none connected.
  capture::CaptureDevice* Device() const { return device_.get(); }
  // The last problem the user should hear of (a camera that stopped
  // answering); empty when none. Cleared by TakeProblem.
  std::string TakeProblem() { return std::exchange(problem_, {}); }

 private:
  void Connect(int index, bool byForm);
  void FitToVideo();
  void CheckCameras();
  void ApplyStoredFormat();

  capture::CaptureFacility& facility_;
  std::string format_file_;
  std::optional<RememberedCamera> remembered_;
  std::unique_ptr<capture::CaptureDevice> device_;

  std::vector<AnsiString> entries_;
  std::array<int, capture::kMaxDrivers> states_{};
  int list_index_ = -1;
  bool no_camera_ = false;
  Photo photo_ = Photo::Live;
  bool camera_panel_visible_ = true;
  bool image_visible_ = false;
  bool ok_visible_ = false;
  bool photo_enabled_ = true;
  bool format_enabled_ = true;
  bool capture_visible_ = false;
  AnsiString photo_caption_ = "Сделать фото";
  AnsiString area_caption_;
  AnsiString form_caption_;
  int form_width_ = kDesignWidth;
  int form_height_ = kDesignHeight;
  int screen_width_ = 1920;
  int screen_height_ = 1080;
  capture::Frame picture_;
  std::string problem_;
  Result outcome_ = Result::Open;
};

}  // namespace vesk::ui
