// Module versions: which module of a product and partner is valid at a date,
// the API object for it, and the host commands that run or reopen a calc in
// another module.

#include <string>

#include "api/Tvesk_api.h"
#include "api/api_call.h"
#include "api/host_commands.h"
#include "api/scoped_cursor.h"
#include "calc/version_compare.h"
#include "db/connection.h"
#include "db/cursor/query.h"
#include "db/sql/sql_text.h"
#include "db/write_transaction.h"
#include "rtl/date_time.h"

namespace hc = vesk::api::host_command;
using vesk::api::SendHostCommand;

int vesk_api_009::Internal_Compare_Versions(AnsiString a, AnsiString b) { return vesk::calc::CompareVersions(a, b); }

int vesk_api_009::ChooseNewestModule(const std::string& statement) {
  int choice = 0;
  try {
    int err = 0;
    vesk::api::ScopedCursor rows(*this, dbGetCursor(err, statement, 1, 1));
    if (err != 0) return 0;
    rows->First();
    if (rows->Eof()) return 0;
    TField& id = rows->FieldByName("id");
    TField& version = rows->FieldByName("versiya");
    choice = id.AsInteger();
    AnsiString best = version.AsString();
    for (rows->Next(); !rows->Eof(); rows->Next()) {
      const AnsiString candidate = version.AsString();
      const int order = vesk::calc::CompareVersions(best, candidate);
      if (order > 0) continue;
      best = candidate;
      if (order < 0 || id.AsInteger() > choice) choice = id.AsInteger();
    }
  } catch (...) {
    // the choice reached so far stands
  }
  return choice;
}

int vesk_api_009::ActualModuleIdAt(int& err, long productId, long partnerId, TDateTime date) {
  err = 0;
  const AnsiString when = Internal_Convert_Date_To_SQL(err, vesk::rtl::DateTimeToStr(date), false);
  if (err != 0) return 0;
  const std::string product = std::to_string(productId), partner = std::to_string(partnerId);
  // Only what the choice reads: with a thousand versions the other columns
  // would be most of the fetching.
  const std::string head = "select id, versiya from _vesk_moduli_ where id_produkta=" + product +
                           " and deleted=0 and  vr_zhizni_s<=" + when;
  // Partner-specific before general, a closed period before an open end.
  const std::string candidates[] = {
      head + " and (vr_zhizni_po>=" + when + ") and id_partnera=" + partner,
      head + " and (vr_zhizni_po is null) and id_partnera=" + partner,
      head + " and (vr_zhizni_po>=" + when + ") and id_partnera=0",
      head + " and (vr_zhizni_po is null) and id_partnera=0",
  };
  int result = 0;
  for (const std::string& statement : candidates)
    if ((result = ChooseNewestModule(statement)) > 0) break;

  // Why one transaction: two workstations recording at once must leave
  // exactly one row for the pair, never two or none. A choice already
  // recorded as the pair's one row is not written again, so that repeated
  // lookups do not wait for the disk.
  try {
    int readErr = 0;
    vesk::api::ScopedCursor recorded(
        *this, dbGetCursor(readErr, "select id_module from _vesk_last_used_modules_ where id_product=" + product +
                                        " and id_partner=" + partner, 1, 1));
    if (readErr == 0 && recorded->RecordCount() == 1 && !recorded->Fields(0).IsNull() &&
        recorded->Fields(0).AsInteger() == result)
      return result;
  } catch (const std::exception&) {
    // written below
  }
  try {
    vesk::db::WriteTransaction transaction(*connection_);
    int writeErr = 0;
    dbExecuteQuery(writeErr, "delete from _vesk_last_used_modules_ where id_product=" + product +
                                 " and id_partner=" + partner);
    if (writeErr == 0)
      dbExecuteQuery(writeErr, "insert into _vesk_last_used_modules_ (id_product,id_partner,id_module)values(" +
                                   product + "," + partner + "," + std::to_string(result) + ")");
    if (writeErr == 0) transaction.Commit();
  } catch (const std::exception& e) {
    Internal_SetLastError(std::string("Internal_GetActualModuleId: выбор модуля не записан: ") + e.what());
  }
  return result;
}

int vesk_api_009::ActualModuleIdByNamesAt(int& err, const AnsiString& product, const AnsiString& partner,
                                          TDateTime date) {
  err = 0;
  if (!connection_->Connected()) {
    Internal_SetLastError("Internal_GetActualModuleId: нет соединения с базой данных");
    err = 255;
    return 0;
  }
  if (product.empty()) {
    Internal_SetLastError("Internal_GetActualModuleId: не задано имя продукта");
    err = 255;
    return 0;
  }
  long partnerId = 0;
  if (!partner.empty()) {
    partnerId = dbGetLongFromQuery(
        err, "select id from _vesk_partneri_ where name=" + vesk::db::QuoteText(partner) + " and deleted=0", 0);
    if (err != 0) return 0;
  }
  const long productId = dbGetLongFromQuery(
      err, "select id from _vesk_produkti_ where name=" + vesk::db::QuoteText(product) + " and deleted=0", 0);
  if (err != 0) return 0;
  if (productId <= 0) {
    Internal_SetLastError("Internal_GetActualModuleId: продукт \"" + product + "\" не найден");
    err = 255;
    return 0;
  }
  const int result = ActualModuleIdAt(err, productId, partnerId, date);
  return err == 0 ? result : 0;
}

vesk_api_032* vesk_api_009::ActualModuleApiAt(int& err, const AnsiString& product, const AnsiString& partner,
                                              TDateTime date) {
  err = 0;
  const int moduleId = ActualModuleIdByNamesAt(err, product, partner, date);
  if (err != 0) return nullptr;
  if (moduleId <= 0) {
    Internal_SetLastError("API_Get_Actual_Module_API: нет действующего модуля продукта \"" + product +
                          "\" партнёра \"" + partner + "\"");
    err = 255;
    return nullptr;
  }
  return vesk::api::Guarded(*this, err, static_cast<vesk_api_032*>(nullptr), [&] {
    // A child takes its connection settings from its parent; a caller of an
    // older class lends them through a parent of the newest class.
    auto* parent = dynamic_cast<vesk_api_032*>(this);
    std::unique_ptr<vesk_api_032> lender;
    if (parent == nullptr) {
      lender = std::make_unique<vesk_api_032>(module_id_, nullptr, debug_mode_, HostCallback(), nullptr, nullptr);
      lender->SetConnectionString(connection_string_, db_dialect_);
      parent = lender.get();
    }
    auto child = std::make_unique<vesk_api_032>(moduleId, parent, debug_mode_, host_callback_, host_object_,
                                                log_list_);
    auto* made = child.get();
    child_apis_.push_back(std::move(child));
    return made;
  });
}

int vesk_api_009::Internal_GetActualModuleId(int& err, long productId, long partnerId) {
  return ActualModuleIdAt(err, productId, partnerId, vesk::rtl::Now());
}
int vesk_api_009::Internal_GetActualModuleId(int& err, AnsiString product, AnsiString partner) {
  return ActualModuleIdByNamesAt(err, product, partner, vesk::rtl::Now());
}
vesk_api_032* vesk_api_009::API_Get_Actual_Module_API(int& err, AnsiString product, AnsiString partner) {
  return ActualModuleApiAt(err, product, partner, vesk::rtl::Now());
}
int vesk_api_022::Internal_GetActualModuleId(int& err, long productId, long partnerId, TDateTime date) {
  return ActualModuleIdAt(err, productId, partnerId, date);
}
int vesk_api_022::Internal_GetActualModuleId(int& err, AnsiString product, AnsiString partner, TDateTime date) {
  return ActualModuleIdByNamesAt(err, product, partner, date);
}
vesk_api_032* vesk_api_022::API_Get_Actual_Module_API(int& err, AnsiString product, AnsiString partner,
                                                      TDateTime date) {
  return ActualModuleApiAt(err, product, partner, date);
}

int vesk_api_010::Pilot_Get_Status(int& err, AnsiString name) {
  err = 0;
  return vesk::rtl::StrToIntDef(pilot_list_.Values(name), 0);
}

std::int32_t vesk_api_020::Run_Actual_Module_API(int& err, AnsiString product) {
  err = 0;
  int lookupErr = 0;
  const long productId = dbGetLongFromQuery(
      lookupErr, "select id from _vesk_produkti_ where name=" + vesk::db::QuoteText(product) + " and deleted=0", 0);
  std::int32_t value = 0;
  SendHostCommand(*this, err, hc::kRunModuleByProduct, &value, std::to_string(lookupErr == 0 ? productId : 0));
  return value;
}

void vesk_api_022::SaveCalcAndOpenByModuleToDate(int& err, TDateTime date) {
  SendHostCommand(*this, err, hc::kSaveCalcAndOpenByModuleToDate, &date);
}
