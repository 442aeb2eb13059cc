// The host command channel: commands sent through the host callback, and the
// wrappers that belong to the API object itself.

#include "api/Tvesk_api.h"
#include "api/api_call.h"
#include "api/error_codes.h"
#include "api/host_commands.h"
#include "api/vcl_types.h"

namespace hc = vesk::api::host_command;

namespace vesk::api {

AnsiString SendHostCommand(vesk_api_003& api, int& err, std::string_view command, void* payload, AnsiString answer) {
  api.Universal_Func(err, AnsiString(command), &answer, payload);
  if (answer == kHostError) err = kFailed;
  return answer;
}

}  // namespace vesk::api

using vesk::api::SendHostCommand;

void vesk_api_003::Universal_Func(int& err, AnsiString command, void* p1, void* p2) {
  Operation(err, [&] {
    if (!host_callback_) {
      err = vesk::api::kFailed;
      return;
    }
    host_callback_(std::move(command), p1, p2);
  });
}

void vesk_api_003::Module_Close_Me(int& err) { SendHostCommand(*this, err, hc::kCloseModule, nullptr); }

void vesk_api_003::Module_Refresh_Main_Grid(int& err) { SendHostCommand(*this, err, hc::kRefreshMainGrid, nullptr); }

void vesk_api_005::Application_Press_Button(int& err, AnsiString button) {
  SendHostCommand(*this, err, hc::kPressButton, &button);
}

TForm* vesk_api_006::Get_Main_Form_ptr(int& err) {
  TForm* cell = nullptr;
  SendHostCommand(*this, err, hc::kGetMainForm, &cell);
  // A host that failed (or threw) after writing the cell hands back no form.
  return err == vesk::api::kOk ? cell : nullptr;
}

void vesk_api_024::Set_Active_Frame(int& err, TFrame* frame, AnsiString name) {
  Operation(err, [&] {
    if (frame != nullptr)
      SendHostCommand(*this, err, hc::kActivateFrameByPointer, frame);
    else if (!name.empty())
      SendHostCommand(*this, err, hc::kActivateFrameByName, &name);
  });
}
