// Get_Data_From_ARM_Form: the host's lists, the dialog, the answer.

#include "api/Tvesk_api.h"
#include "api/api_call.h"
#include "api/error_codes.h"
#include "api/host_commands.h"
#include "api/vcl_types.h"
#include "external/arm_request_form.h"

namespace hc = vesk::api::host_command;
using vesk::api::kOk;

namespace {

constexpr int kModalOk = 1;

}  // namespace

AnsiString vesk_api_006::Get_Data_From_ARM_Form(int& err, TComponent* owner) {
  return Operation(err, AnsiString(), [&]() -> AnsiString {
    // The dialog belongs to the application's active window; the owner and
    // the host's main form are asked for as the workstation does, not used.
    if (owner == nullptr) {
      int local = kOk;
      Get_Main_Form_ptr(local);
    }
    vesk::external::ArmRequestForm form(*this);
    TStringList kinds;
    vesk::external::FillDefaultDocumentKinds(kinds);
    TStringList series;
    AnsiString xmlVersion;
    int local = kOk;
    vesk::api::SendHostCommand(*this, local, hc::kArmDocumentKinds, &kinds);
    vesk::api::SendHostCommand(*this, local, hc::kArmPolicySeries, &series);
    vesk::api::SendHostCommand(*this, local, hc::kArmXmlVersion, &xmlVersion);
    if (!form.Prepare(kinds, series, xmlVersion)) {
      err = vesk::api::kFailed;
      return {};
    }
    const int modal = vesk::external::RunArmForm(form);
    if (modal == 0)
      Internal_SetLastError(std::string("Информация: окно «") + vesk::external::kArmFormCaption +
                            "» не показано: нет пользовательского интерфейса");
    if (modal != kModalOk || form.Answer().empty()) {
      err = vesk::api::kFailed;
      return {};
    }
    return form.Answer();
  });
}
