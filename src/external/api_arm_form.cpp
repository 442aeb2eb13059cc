// Get_Data_From_ARM_Form: the host's lists, the dialog, the answer.

#include "api/Tvesk_api.h"
#include "api/api_call.h"
#include "api/host_commands.h"
#include "api/vcl_types.h"
#include "external/arm_request_form.h"

namespace hc = vesk::api::host_command;

namespace {

constexpr int kModalOk = 1;

}  // namespace

AnsiString vesk_api_006::Get_Data_From_ARM_Form(int& err, TComponent* owner) {
  err = 0;
  return vesk::api::Guarded(*this, err, AnsiString(), [&]() -> AnsiString {
    // The dialog belongs to the application's active window; the owner and
    // the host's main form are asked for as the workstation does, not used.
    if (owner == nullptr) {
      int local = 0;
      Get_Main_Form_ptr(local);
    }
    vesk::external::ArmRequestForm form(*this);
    TStringList kinds;
    vesk::external::FillDefaultDocumentKinds(kinds);
    TStringList series;
    AnsiString xmlVersion;
    int local = 0;
    vesk::api::SendHostCommand(*this, local, hc::kArmDocumentKinds, &kinds);
    vesk::api::SendHostCommand(*this, local, hc::kArmPolicySeries, &series);
    vesk::api::SendHostCommand(*this, local, hc::kArmXmlVersion, &xmlVersion);
    if (!form.Prepare(kinds, series, xmlVersion)) {
      err = 255;
      return {};
    }
    const int modal = vesk::external::RunArmForm(form);
    if (modal == 0)
      Internal_SetLastError(std::string("Информация: окно «") + vesk::external::kArmFormCaption +
                            "» не показано: нет пользовательского интерфейса");
    if (modal != kModalOk || form.Answer().empty()) {
      err = 255;
      return {};
    }
    return form.Answer();
  });
}
