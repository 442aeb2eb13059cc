// Requests to the ORX5 SOAP server, run by the host: the library packs the
// request, sends one host command and reads what the host put back.

#include <cmath>
#include <stdexcept>
#include <variant>

#include "api/Tvesk_api.h"
#include "api/api_call.h"
#include "api/error_codes.h"
#include "api/host_commands.h"
#include "external/agent_answer.h"
#include "external/users_table.h"
#include "rtl/date_time.h"

namespace hc = vesk::api::host_command;
using vesk::api::kFailed;
using vesk::api::kHostError;
using vesk::api::kOk;
using vesk::api::SendHostCommand;
using vesk::external::CurrentUserColumn;

namespace {

// Twelve hours, in days: a larger gap between the clocks is reported.
constexpr double kClockTolerance = 0.5;

// Sends a request list; the answer text, "" (and 255) when the host failed.
AnsiString SendAgentRequest(vesk_api_023& api, int& err, std::string_view command, std::string_view numberName,
                            const AnsiString& number, TDateTime date) {
  TStringList request;
  request.Add(std::string(numberName) + "=" + number);
  request.Add("z_date=" + vesk::rtl::DateToStr(date));
  AnsiString answer = SendHostCommand(api, err, command, &request);
  if (answer == kHostError) {
    err = kFailed;
    return {};
  }
  return answer;
}

}  // namespace

AnsiString vesk_api_006::Get_Data_From_ORX5_SOAP_Server(int& err, AnsiString request) {
  return Operation(err, AnsiString(), [&] {
    const AnsiString answer = SendHostCommand(*this, err, hc::kSoapRequest, &request);
    if (answer != kHostError) return answer;
    err = kFailed;
    return AnsiString();
  });
}

AnsiString vesk_api_023::Get_Agent_Data_From_ORX5_SOAP_Server(int& err, AnsiString lnr, TDateTime date,
                                                               bool refresh) {
  // Not the shape of the other operations: failures here leave no last
  // message of their own, as the host's workstation expects.
  err = kOk;
  try {
    if (lnr.empty()) lnr = CurrentUserColumn(*this, "LNR");
    if (lnr.empty()) {
      err = kFailed;
      return {};
    }
    AnsiString answer = SendAgentRequest(*this, err, hc::kSoapAgentData, "LNR", lnr, date);
    if (refresh && !answer.empty()) {
      const auto agent = vesk::external::ReadAgentAnswer(answer);
      if (const auto* data = std::get_if<vesk::external::AgentData>(&agent))
        vesk::external::RefreshUsersFromAgent(*this, lnr, *data);
    }
    return answer;
  } catch (...) {
    err = kFailed;
    return {};
  }
}

void vesk_api_023::Get_Authenticated_User_Info(int& err, TStringList* list) {
  Operation(err, [&] {
    if (list == nullptr) throw std::invalid_argument("Get_Authenticated_User_Info: не передан список");
    list->Clear();
    if (SendHostCommand(*this, err, hc::kAuthenticatedUserInfo, list) == kHostError) {
      err = kFailed;
      list->Clear();
    }
  });
}

AnsiString vesk_api_025::Get_Agent_Data_From_ORX5_SOAP_Server_By_AgentID(int& err, AnsiString agentId,
                                                                         TDateTime date) {
  // Failures leave no last message of their own, as above.
  err = kOk;
  try {
    if (agentId.empty()) agentId = CurrentUserColumn(*this, "ARM_Agent_ID");
    if (agentId.empty()) {
      err = kFailed;
      return {};
    }
    return SendAgentRequest(*this, err, hc::kSoapAgentDataById, "AgentID", agentId, date);
  } catch (...) {
    err = kFailed;
    return {};
  }
}

namespace {

// The BSO check of both classes; `typeId` only with the blank type.
int CheckBso(vesk_api_025& api, int& err, const AnsiString& series, const AnsiString& number,
             std::optional<int> typeId, AnsiString agentId) {
  err = kOk;
  return vesk::api::Guarded(api, err, 0, [&] {
    if (agentId.empty()) agentId = CurrentUserColumn(api, "ARM_Agent_ID");
    if (agentId.empty()) {
      err = kFailed;
      return -1;
    }
    TStringList request;
    request.Add("BSO_ser=" + series);
    request.Add("BSO_num=" + number);
    if (typeId) request.Add("BSO_Type_id=" + std::to_string(*typeId));
    request.Add("ARM_Agent_ID=" + agentId);
    SendHostCommand(api, err, typeId ? hc::kSoapCheckBsoWithType : hc::kSoapCheckBso, &request);
    // The result is read even after "Error": the host may have set it.
    return vesk::rtl::StrToIntDef(request.Values("Result"), 0);
  });
}

}  // namespace

int vesk_api_025::Check_BSO_From_ORX5_SOAP_Server(int& err, AnsiString series, AnsiString number,
                                                  AnsiString agentId) {
  return CheckBso(*this, err, series, number, std::nullopt, std::move(agentId));
}

int vesk_api_027::Check_BSO_From_ORX5_SOAP_Server(int& err, AnsiString series, AnsiString number, int typeId,
                                                  AnsiString agentId) {
  return CheckBso(*this, err, series, number, typeId, std::move(agentId));
}

int vesk_api_031::Get_And_Check_Server_DateTime(TDateTime* dateTime, bool force) {
  try {
    AnsiString slot = force ? "ForseFromSrv" : "";
    TDateTime server{0};
    int local = kOk;
    Universal_Func(local, AnsiString(hc::kSoapServerDateTime), &slot, &server);
    if (slot == kHostError || local != kOk) return 2;
    const double gap = std::fabs(vesk::rtl::Now().Value() - server.Value());
    if (dateTime != nullptr) *dateTime = server;
    return gap > kClockTolerance ? 1 : 0;
  } catch (...) {
    return 2;
  }
}
