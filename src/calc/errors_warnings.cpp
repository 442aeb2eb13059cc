// Errors and warnings of a calculation: the host's handlers, the registry of
// type names, and the per-calc counts and texts the host keeps.

#include <chrono>
#include <string>

#include "api/Tvesk_api.h"
#include "api/api_call.h"
#include "api/host_commands.h"
#include "api/scoped_cursor.h"
#include "db/connection.h"
#include "db/cursor/query.h"
#include "db/bound_statement.h"
#include "db/sql/sql_dialect.h"
#include "db/sql/sql_text.h"
#include "db/write_transaction.h"

namespace hc = vesk::api::host_command;
using vesk::api::SendHostCommand;

namespace {

// Messages without a type of their own; never shown as a suffix.
constexpr std::string_view kDefaultType = "VESK_Default_type";

long long MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

void vesk_api_001::Raise_Error_Warning(int& err, void* target, void* second, AnsiString message,
                                       AnsiString secondText, bool flag) {
  err = 0;
  vesk::api::GuardedVoid(*this, err, [&] {
    if (message.empty()) {
      secondText.clear();
      flag = true;
    }
    if (target == nullptr) {
      err = 255;
      return;
    }
    if (!Err_Warn_Handler) {
      err = 5;
      return;
    }
    Err_Warn_Handler(target, second, message, secondText, flag);
  });
}

void vesk_api_017::Raise_Error_Warning(int& err, void* target, void* second, AnsiString message,
                                       AnsiString secondText, bool flag, AnsiString thirdText,
                                       AnsiString fourthText, bool secondFlag) {
  err = 0;
  const auto started = std::chrono::steady_clock::now();
  try {
    if (message.empty()) {
      secondText.clear();
      flag = true;
    }
    if (target == nullptr) {
      err = 255;
      return;
    }
    if (fourthText.empty()) fourthText = message;
    if (Err_Warn_Handler_Ex)
      Err_Warn_Handler_Ex(target, second, message, secondText, flag, thirdText, fourthText, secondFlag);
    else
      err = 5;
    if (debug_mode_)
      Internal_SetLastError("Информация: время выполнения vesk_api_017::Raise_Error_Warning: " +
                            std::to_string(MillisecondsSince(started)) + " - " + message + ", " + thirdText + ", " +
                            fourthText);
  } catch (const std::exception& e) {
    Internal_SetLastError(std::string("Exception vesk_api_017::Raise_Error_Warning ") + e.what());
    err = 255;
  } catch (...) {
    Internal_SetLastError("Exception vesk_api_017::Raise_Error_Warning unknown failure");
    err = 255;
  }
}

void vesk_api_017::LoadErrWarnTypes() {
  err_warn_types_.Clear();
  int err = 0;
  vesk::api::ScopedCursor types(*this, dbGetCursor(err, "select * from _vesk_Err_Warn_Types_", 1, 1));
  if (err != 0) return;
  for (types->First(); !types->Eof(); types->Next())
    err_warn_types_.SetValue(types->FieldByName("type_name").AsString(), types->FieldByName("id").AsString());
}

void vesk_api_017::Internal_Reload_Err_Warn_Types_List() {
  try {
    LoadErrWarnTypes();
  } catch (const std::exception& e) {
    Internal_SetLastError(std::string("Internal_Reload_Err_Warn_Types_List: ") + e.what());
  }
  int err = 0;
  SendHostCommand(*this, err, hc::kReloadErrorTypes, nullptr);
}

int vesk_api_017::Internal_Get_Err_Warn_Type_ID(AnsiString typeName) {
  if (typeName.empty()) return 0;
  try {
    const AnsiString known = err_warn_types_.Values(typeName);
    if (!known.empty()) return vesk::rtl::StrToIntDef(known, -1);
    int err = 0;
    const int id = dbGenerateUniqueId(err, "_vesk_Err_Warn_Types_", "id");
    if (err != 0) return -1;
    // Why bound: a type name comes from the module's own texts and may hold a
    // quote. Why insert-if-absent in a write transaction: two workstations
    // registering the same new name at once must leave one row, and both get its id.
    {
      vesk::db::WriteTransaction transaction(*connection_);
      const Variant name{std::string(typeName)};
      vesk::db::ExecuteBound(*this,
                             vesk::db::DialectFor(db_dialect_).InsertIfAbsent("_vesk_Err_Warn_Types_", "[id],type_name",
                                                                              "?,?", "type_name=?"),
                             {Variant(id), name, name});
      transaction.Commit();
    }
    Internal_Reload_Err_Warn_Types_List();
    return vesk::rtl::StrToIntDef(err_warn_types_.Values(typeName), -1);
  } catch (const std::exception& e) {
    Internal_SetLastError(std::string("Internal_Get_Err_Warn_Type_ID: ") + e.what());
    return -1;
  }
}

bool vesk_api_017::Err_Is_Calc_Error_By_Type(int& err, AnsiString typeName, long calcId) {
  err = 0;
  if (calcId <= 0) {
    calcId = dbGet_Main_Grid_Current_CalcID(err);
    if (err != 0) return false;
  }
  std::string sql = "select sum(err_count) from _vesk_Err_Warn_Calcs_Count_ where calc_id=" + std::to_string(calcId);
  if (!typeName.empty())
    sql += " and type_id in (select [id] from _vesk_Err_Warn_Types_ where type_name=" +
           vesk::db::QuoteText(typeName) + ")";
  int readErr = 0;
  return dbGetIntFromQuery(readErr, sql, 0) > 0;
}

AnsiString vesk_api_017::Err_Get_Calc_Errors_By_Type(int& err, AnsiString typeName, long calcId) {
  err = 0;
  if (calcId <= 0) {
    calcId = dbGet_Main_Grid_Current_CalcID(err);
    if (err != 0) return AnsiString();
  }
  return vesk::api::Guarded(*this, err, AnsiString(), [&]() -> AnsiString {
    std::string sql =
        "select Err_Text,type_name from (_vesk_Err_Warn_Calcs_Count_ ec left join "
        "_vesk_Err_Warn_Calcs_Count_Details_ cd on cd.id_err_counts=ec.[id]) left join _vesk_Err_Warn_Types_ et "
        "on et.[id]=ec.type_id where ec.calc_id=" + std::to_string(calcId);
    if (!typeName.empty()) sql += " and type_name=" + vesk::db::QuoteText(typeName);
    vesk::api::ScopedCursor rows(*this, dbGetCursor(err, sql, 1, 1));
    if (err != 0) return AnsiString();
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
