#include "ui/webcam_model.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

#include "capture/jpeg_codec.h"

namespace vesk::ui {

WebCamModel::WebCamModel(capture::CaptureFacility& facility, std::string formatFile,
                         std::optional<RememberedCamera> remembered)
    : facility_(facility), format_file_(std::move(formatFile)), remembered_(std::move(remembered)) {}

WebCamModel::~WebCamModel() = default;  // the device disconnects with its object

void WebCamModel::Prepare() {
  entries_.clear();
  states_.fill(kAbsent);
  const std::vector<capture::DriverInfo> drivers = facility_.Drivers();
  for (std::size_t i = 0; i < drivers.size() && i < states_.size(); ++i) {
    entries_.push_back(drivers[i].ListText());
    states_[i] = kUsable;
  }
  list_index_ = -1;
  if (remembered_) {
    const AnsiString last = remembered_->read();
    for (std::size_t i = 0; i < entries_.size(); ++i)
      if (entries_[i] == last) list_index_ = static_cast<int>(i);
  }
  no_camera_ = entries_.empty();
  if (!entries_.empty() && list_index_ < 0) list_index_ = 0;
  if (entries_.size() == 1) camera_panel_visible_ = false;
  Connect(list_index_, true);
  CheckCameras();
}

void WebCamModel::ChooseCamera(int index) { Connect(index, false); }

void WebCamModel::Connect(int index, bool byForm) {
  if (no_camera_) return;
  device_.reset();
  capture_visible_ = false;
  list_index_ = index >= 0 && index < static_cast<int>(entries_.size()) ? index : -1;
  form_caption_ = list_index_ >= 0 ? entries_[static_cast<std::size_t>(list_index_)] : AnsiString();
  if (remembered_) remembered_->store(form_caption_);
  if (list_index_ < 0) return;

  int& state = states_[static_cast<std::size_t>(list_index_)];
  try {
    device_ = facility_.Connect(list_index_);
    if (!device_)
      state = kConnectFailed;
    else if (!device_->CaptureInitialized())
      state = kNotInitialized;
    if (state == kUsable) {
      ApplyStoredFormat();
      FitToVideo();
      capture_visible_ = true;
      device_->StartPreview(kPreviewRate);
    }
  } catch (const capture::CaptureError& e) {
    problem_ = e.what();
    state = kNotInitialized;
  }
  if (state != kUsable) device_.reset();
  if (!byForm) CheckCameras();
}

void WebCamModel::ApplyStoredFormat() {
  // A missing or unreadable file, and a format the camera refuses, leave the
  // camera's own format.
  std::ifstream in(format_file_, std::ios::binary);
  if (!in) return;
  const std::vector<std::uint8_t> block((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!block.empty()) device_->SetVideoFormat(block);
}

void WebCamModel::FitToVideo() {
  const capture::FrameSize size = device_ ? device_->ImageSize() : capture::FrameSize{};
  if (list_index_ < 0 || states_[static_cast<std::size_t>(list_index_)] != kUsable) return;
  // The camera panel's height counts also while it is hidden.
  form_width_ = size.width + 20;
  form_height_ = kButtonPanelHeight + size.height + kCameraPanelHeight + 50;
  if (screen_width_ - 30 < form_width_) form_width_ = screen_width_ - 30;
  if (screen_height_ - 70 < form_height_) form_height_ = screen_height_ - 70;
  if (form_width_ < kDesignWidth) form_width_ = kDesignWidth;
}

void WebCamModel::SetScreen(int width, int height) {
  screen_width_ = width;
  screen_height_ = height;
  if (device_) FitToVideo();
}

void WebCamModel::CheckCameras() {
  int usable = 0;
  for (int s : states_)
    if (s == kUsable) ++usable;
  no_camera_ = usable == 0;
  if (!no_camera_) return;
  device_.reset();
  capture_visible_ = false;
  camera_panel_visible_ = false;
  form_caption_ = "Выбор файла";
  area_caption_ = "Откройте файл с изображением";
  photo_enabled_ = false;
  format_enabled_ = false;
}

void WebCamModel::TakePhotoOrContinue() {
  if (no_camera_) return;
  photo_ = photo_ == Photo::Live ? Photo::Frozen : Photo::Live;
  image_visible_ = ok_visible_ = photo_ == Photo::Frozen;
  if (photo_ == Photo::Frozen) {
    capture_visible_ = false;
    photo_caption_ = "Продолжить съемку";
    if (!device_) return;
    try {
      picture_ = device_->GrabFrame(capture::DeviceTimeout());
    } catch (const capture::CaptureError& e) {
      problem_ = e.what();  // the picture stays what it was
    }
    return;
  }
  capture_visible_ = device_ != nullptr;
  photo_caption_ = "Сделать фото";
  if (!device_) return;
  try {
    device_->StartPreview(kPreviewRate);
  } catch (const capture::CaptureError& e) {
    problem_ = e.what();
  }
}

void WebCamModel::LoadFromFile(const std::string& path) {
  capture::Frame loaded = capture::LoadJpegFile(path);  // throws before anything changes
  picture_ = std::move(loaded);
  ok_visible_ = image_visible_ = true;
  area_caption_.clear();
  photo_enabled_ = format_enabled_ = false;
  capture_visible_ = false;
  if (device_) device_->StopPreview();
}

void WebCamModel::ApplyVideoFormat(const std::optional<capture::FormatChoice>& choice) {
  if (!choice || !device_) return;
  device_->SetVideoFormat(device_->FormatBlock(*choice));
  const std::vector<std::uint8_t> block = device_->VideoFormat();
  std::error_code ignored;  // a folder that cannot be made shows as the failed write below
  std::filesystem::create_directories(std::filesystem::path(format_file_).parent_path(), ignored);
  std::ofstream out(format_file_, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size()));
  if (!out) problem_ = "не удалось записать файл формата видео " + format_file_;
  FitToVideo();
}

std::optional<capture::Frame> WebCamModel::PollPreview() {
  if (!device_ || !capture_visible_) return std::nullopt;
  try {
    return device_->PollFrame();
  } catch (const capture::CaptureError& e) {
    problem_ = e.what();
    return std::nullopt;
  }
}

}  // namespace vesk::ui
