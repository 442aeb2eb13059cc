// Errors and warnings of a calculation: the host's handlers, the registry of
// type names, and the per-calc counts and texts the host keeps.

#include <chrono>
#include <string>
#include <vector>

#include "api/Tvesk_api.h"
#include "api/api_call.h"
#include "api/error_codes.h"
#include "api/host_commands.h"
#include "api/scoped_cursor.h"
#include "db/connection.h"
#include "db/cursor/query.h"
#include "db/bound_statement.h"
#include "db/sql/insert_if_absent.h"
#include "db/sql/sql_dialect.h"
#include "db/write_transaction.h"

namespace hc = vesk::api::host_command;
using vesk::api::kFailed;
using vesk::api::kNoHandler;
using vesk::api::kOk;
using vesk::api::SendHostCommand;
using vesk::db::ReadBound;

namespace {

// Messages without a type of their own; never shown as a suffix.
constexpr std::string_view kDefaultType = "VESK_Default_type";

long long MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

void vesk_api_001::Raise_Error_Warning(int& err, void* target, void* second, AnsiString message,
                                       AnsiString secondText, bool flag) {
  Operation(err, [&] {
    if (message.empty()) {
      secondText.clear();
      flag = true;
    }
    if (target == nullptr) {
      err = kFailed;
      return;
    }
    if (!Err_Warn_Handler) {
      err = kNoHandler;
      return;
    }
    Err_Warn_Handler(target, second, message, secondText, flag);
  });
}

void vesk_api_017::Raise_Error_Warning(int& err, void* target, void* second, AnsiString message,
                                       AnsiString secondText, bool flag, AnsiString thirdText,
                                       AnsiString fourthText, bool secondFlag) {
  const auto started = std::chrono::steady_clock::now();
  Operation(err, {TableNames::Substituted, "Exception vesk_api_017::Raise_Error_Warning "}, [&] {
    if (message.empty()) {
      secondText.clear();
      flag = true;
    }
    if (target == nullptr) {
      err = kFailed;
      return;
    }
    if (fourthText.empty()) fourthText = message;
    if (Err_Warn_Handler_Ex)
      Err_Warn_Handler_Ex(target, second, message, secondText, flag, thirdText, fourthText, secondFlag);
    else
      err = kNoHandler;
    if (debug_mode_)
      Internal_SetLastError("Информация: время выполнения vesk_api_017::Raise_Error_Warning: " +
                            std::to_string(MillisecondsSince(started)) + " - " + message + ", " + thirdText + ", " +
                            fourthText);
  });
}

void vesk_api_017::LoadErrWarnTypes() {
  err_warn_types_.Clear();
  int err = kOk;
  vesk::api::ScopedCursor types(*this, dbGetCursor(err, "select * from _vesk_Err_Warn_Types_", 1, 1));
  if (err != kOk) return;
  for (types->First(); !types->Eof(); types->Next())
    err_warn_types_.SetValue(types->FieldByName("type_name").AsString(), types->FieldByName("id").AsString());
}

void vesk_api_017::Internal_Reload_Err_Warn_Types_List() {
  int err = kOk;  // no code to report
  Operation(err, {TableNames::Substituted, "Internal_Reload_Err_Warn_Types_List: "}, [&] { LoadErrWarnTypes(); });
  SendHostCommand(*this, err, hc::kReloadErrorTypes, nullptr);
}

int vesk_api_017::Internal_Get_Err_Warn_Type_ID(AnsiString typeName) {
  int err = kOk;  // no code to report: -1 and the log
  return Operation(err, {TableNames::Substituted, "Internal_Get_Err_Warn_Type_ID: "}, -1, [&] {
    if (typeName.empty()) return 0;
    const AnsiString known = err_warn_types_.Values(typeName);
    if (!known.empty()) return vesk::rtl::StrToIntDef(known, -1);
    const int id = dbGenerateUniqueId(err, "_vesk_Err_Warn_Types_", "id");
    if (err != kOk) return -1;
    // Why insert-if-absent in a write transaction: two workstations
    // registering the same new name at once must leave one row, and both get its id.
    {
      vesk::db::WriteTransaction transaction(*connection_);
      vesk::db::ExecuteInsertIfAbsent(*this, "_vesk_Err_Warn_Types_", "[id],type_name", "?,?", "type_name=?",
                                      {id, typeName, typeName});
      transaction.Commit();
    }
    Internal_Reload_Err_Warn_Types_List();
    return vesk::rtl::StrToIntDef(err_warn_types_.Values(typeName), -1);
  });
}

namespace {

// The condition on a calc's counts, with the type's name when one is given.
std::string CalcTypeCondition(const char* calcColumn, const char* typeColumn, const AnsiString& typeName, long calcId,
                              std::vector<Variant>& values) {
  values = {calcId};
  std::string condition = std::string(calcColumn) + "=?";
  if (typeName.empty()) return condition;
  values.emplace_back(typeName);
  return condition + " and " + typeColumn;
}

}  // namespace

bool vesk_api_017::Err_Is_Calc_Error_By_Type(int& err, AnsiString typeName, long calcId) {
  return Operation(err, false, [&] {
    if (calcId <= 0) {
      calcId = dbGet_Main_Grid_Current_CalcID(err);
      if (err != kOk) return false;
    }
    std::vector<Variant> values;
    const std::string condition =
        CalcTypeCondition("calc_id", "type_id in (select [id] from _vesk_Err_Warn_Types_ where type_name=?)",
                          typeName, calcId, values);
    int readErr = kOk;  // a failed read counts as no errors
    return ReadBound<int>(*this, readErr,
                          "select sum(err_count) from _vesk_Err_Warn_Calcs_Count_ where " + condition, values) > 0;
  });
}

AnsiString vesk_api_017::Err_Get_Calc_Errors_By_Type(int& err, AnsiString typeName, long calcId) {
  return Operation(err, AnsiString(), [&]() -> AnsiString {
    if (calcId <= 0) {
      calcId = dbGet_Main_Grid_Current_CalcID(err);
      if (err != kOk) return AnsiString();
    }
    std::vector<Variant> values;
    const std::string condition = CalcTypeCondition("ec.calc_id", "type_name=?", typeName, calcId, values);
    vesk::api::ScopedCursor rows(
        *this, vesk::db::OpenBound(*this, err,
                                   "select Err_Text,type_name from (_vesk_Err_Warn_Calcs_Count_ ec left join "
                                   "_vesk_Err_Warn_Calcs_Count_Details_ cd on cd.id_err_counts=ec.[id]) left join "
                                   "_vesk_Err_Warn_Types_ et on et.[id]=ec.type_id where " +
                                       condition,
                                   values));
    if (err != kOk) return AnsiString();
    TStringList lines;
    for (rows->First(); !rows->Eof(); rows->Next()) {
      AnsiString line = rows->Fields(0).AsString();
      const AnsiString type = rows->Fields(1).AsString();
      if (typeName.empty() && type != kDefaultType) line += " (" + type + ")";
      lines.Add(line);
    }
    return lines.Text();
  });
}
