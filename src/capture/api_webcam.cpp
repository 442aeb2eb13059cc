// WebCam_Get_Picture: the webcam dialog, and the chosen picture as JPEG bytes.

#include <stdexcept>

#include "api/Tvesk_api.h"
#include "api/api_call.h"
#include "api/error_codes.h"
#include "capture/capture_facility.h"
#include "capture/jpeg_codec.h"
#include "db/connection.h"
#include "rtl/app_folder.h"
#include "rtl/stream.h"
#include "ui/ui_services.h"
#include "ui/webcam_model.h"

using vesk::api::kFailed;
using vesk::api::kOk;

namespace {

// Database variable that holds the last chosen camera. It is read and written only while a
// connection is open.
constexpr const char* kRememberedCamera = "_vesk_global_last_used_web_cam_";

}  // namespace

void vesk_api_029::WebCam_Get_Picture(int& err, TStream* stream) {
  Operation(err, [&] {
    if (stream == nullptr) throw std::invalid_argument("WebCam_Get_Picture: не задан поток");
    // The stream is emptied and rewound first, so a cancelled dialog leaves it empty.
    stream->SetSize(0);
    stream->SetPosition(0);

    std::optional<vesk::ui::WebCamModel::RememberedCamera> remembered;
    // Without an open connection the model gets no way to read or store the remembered camera;
    // only the settings file under the application folder is passed.
    if (connection_ && connection_->Connected()) {
      remembered = vesk::ui::WebCamModel::RememberedCamera{
          [this] {
            int varErr = kOk;  // never read: a camera not remembered is no failure
            return vrGetVariable(varErr, kRememberedCamera, 0, 0, 0, 0, 0, 0);
          },
          [this](const AnsiString& text) {
            int varErr = kOk;
            // The error is not checked, so failing to remember the camera does not fail the call.
            vrSetVariable(varErr, kRememberedCamera, text, 0, 0, 0, 0, 0, 0);
          }};
    }
    vesk::ui::WebCamModel dialog(vesk::capture::CurrentFacility(),
                                 vesk::rtl::AppFolder() + "/system/last_web_cam_settings.cfg", std::move(remembered));
    dialog.Prepare();
    vesk::ui::Current().RunWebCamDialog(dialog);
    // A cancel, a closed window or an empty picture all set kFailed with a message, leaving the
    // stream empty.
    if (dialog.Outcome() != vesk::ui::WebCamModel::Result::Ok || dialog.Picture().Empty()) {
      Internal_SetLastError("WebCam_Get_Picture - нажали отмену (закрыли окно)");
      err = kFailed;
      return;
    }
    const std::vector<std::uint8_t> jpeg = vesk::capture::EncodeJpeg(dialog.Picture(), 100);
    // The JPEG bytes are written from position 0 of the emptied stream.
    stream->WriteBuffer(jpeg.data(), static_cast<std::int64_t>(jpeg.size()));
  });
}
