// Run-time questions to the host about the errors and warnings a frame shows,
// with their timing records.

#include <chrono>
#include <string>

#include "api/Tvesk_api.h"
#include "api/host_commands.h"
#include "api/error_codes.h"

namespace hc = vesk::api::host_command;
using vesk::api::SendHostCommand;
using vesk::api::kFailed;
using vesk::api::kOk;

namespace {

// Times one host question and writes "Информация: время выполнения NAME: MS"
// when it ends, if `record` holds.
class QuestionTimer {
 public:
  QuestionTimer(vesk_api& api, const char* operation, bool record)
      : api_(api), operation_(operation), record_(record), started_(std::chrono::steady_clock::now()) {}
  ~QuestionTimer() {
    if (!record_) return;
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started_).count();
    api_.Internal_SetLastError(std::string("Информация: время выполнения ") + operation_ + ": " + std::to_string(ms));
  }
  QuestionTimer(const QuestionTimer&) = delete;
  QuestionTimer& operator=(const QuestionTimer&) = delete;

 private:
  vesk_api& api_;
  const char* operation_;
  bool record_;
  std::chrono::steady_clock::time_point started_;
};

}  // namespace

bool vesk_api_018::Err_Is_Calc_Error_By_Type_RT(int& err, AnsiString typeName, TFrame* frame) {
  QuestionTimer timer(*this, "Err_Is_Calc_Error_By_Type_RT", true);
  const AnsiString answer = SendHostCommand(*this, err, hc::kHasErrorsOfType, frame, typeName);
  if (err != kOk) return false;
  const auto count = vesk::rtl::TryStrToInt64(answer);
  if (!count) {
    Internal_SetLastError("Err_Is_Calc_Error_By_Type_RT: хост ответил не числом: \"" + answer + "\"");
    err = kFailed;
    return false;
  }
  return *count != 0;
}

AnsiString vesk_api_018::Err_Get_Calc_Errors_By_Type_RT(int& err, AnsiString typeName, TFrame* frame) {
  QuestionTimer timer(*this, "Err_Get_Calc_Errors_By_Type_RT", debug_mode_);
  AnsiString answer = SendHostCommand(*this, err, hc::kErrorTextsOfType, frame, typeName);
  return err == kOk ? answer : AnsiString();
}

void vesk_api_018::Err_Set_False_All_Errors_Warnings(int& err, TFrame* frame) {
  QuestionTimer timer(*this, "Err_Set_False_All_Errors_Warnings", debug_mode_);
  SendHostCommand(*this, err, hc::kSetAllErrorsFalse, frame);
}

void vesk_api_024::Err_Set_Visible_Errors_Types(int& err, AnsiString types, bool visible) {
  TStringList payload;
  payload.Add(visible ? "1" : "0");
  payload.Add(types);
  SendHostCommand(*this, err, hc::kSetVisibleErrorTypes, &payload);
}

AnsiString vesk_api_024::Err_Get_Shown_Error_Text(int& err, TFrame* frame) {
  AnsiString answer = SendHostCommand(*this, err, hc::kGetShownErrorText, frame);
  return err == kOk ? answer : AnsiString();
}
