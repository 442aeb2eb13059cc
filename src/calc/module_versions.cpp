// Module versions: which module of a product and partner is valid at a date,
// the API object for it, and the host commands that run or reopen a calc in
// another module.

#include <memory>
#include <stdexcept>
#include <string>

#include "api/Tvesk_api.h"
#include "api/api_call.h"
#include "api/error_codes.h"
#include "api/host_commands.h"
#include "api/scoped_cursor.h"
#include "calc/version_compare.h"
#include "db/connection.h"
#include "db/bound_statement.h"
#include "db/cursor/query.h"
#include "db/write_transaction.h"
#include "rtl/date_time.h"

namespace hc = vesk::api::host_command;
using vesk::api::kOk;
using vesk::api::SendHostCommand;

int vesk_api_009::Internal_Compare_Versions(AnsiString a, AnsiString b) { return vesk::calc::CompareVersions(a, b); }

int vesk_api_009::ChooseNewestModule(const std::string& statement) {
  int choice = 0;
  try {
    int err = kOk;
    vesk::api::ScopedCursor rows(*this, dbGetCursor(err, statement, 1, 1));
    if (err != kOk) return 0;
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

namespace {

// Why one transaction: two workstations recording at once must leave exactly
// one row for the pair, never two or none. A choice already recorded as the
// pair's one row is not written again, so that repeated lookups do not wait
// for the disk. A failure is logged and leaves the choice as it is.
void RecordModuleChoice(vesk_api& api, const std::string& product, const std::string& partner, int result) {
  try {
    int readErr = kOk;
    vesk::api::ScopedCursor recorded(
        api, api.dbGetCursor(readErr, "select id_module from _vesk_last_used_modules_ where id_product=" + product +
                                        " and id_partner=" + partner, 1, 1));
    if (readErr == kOk && recorded->RecordCount() == 1 && !recorded->Fields(0).IsNull() &&
        recorded->Fields(0).AsInteger() == result)
      return;
  } catch (const std::exception&) {
    // written below
  }
  try {
    int connectionErr = kOk;
    vesk::db::WriteTransaction transaction(*api.dbGetConnection(connectionErr));
    int writeErr = kOk;
    api.dbExecuteQuery(writeErr, "delete from _vesk_last_used_modules_ where id_product=" + product +
                                 " and id_partner=" + partner);
    if (writeErr == kOk)
      api.dbExecuteQuery(writeErr, "insert into _vesk_last_used_modules_ (id_product,id_partner,id_module)values(" +
                                   product + "," + partner + "," + std::to_string(result) + ")");
    if (writeErr == kOk) transaction.Commit();
  } catch (const std::exception& e) {
    api.Internal_SetLastError(std::string("Internal_GetActualModuleId: выбор модуля не записан: ") + e.what());
  }
}

}  // namespace

int vesk_api_009::ActualModuleIdAt(int& err, long productId, long partnerId, TDateTime date) {
  return Operation(err, 0, [&] {
    const AnsiString when = Internal_Convert_Date_To_SQL(err, vesk::rtl::DateTimeToStr(date), false);
    if (err != kOk) return 0;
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
    RecordModuleChoice(*this, product, partner, result);
    return result;
  });
}

namespace {

// The id of a product or partner by its name; 0 when there is none.
long IdByName(vesk_api& api, int& err, const char* table, const AnsiString& name) {
  return vesk::db::ReadBound<long>(api, err, std::string("select id from ") + table + " where name=? and deleted=0",
                                   {name});
}

}  // namespace

int vesk_api_009::ActualModuleIdByNamesAt(int& err, const AnsiString& product, const AnsiString& partner,
                                          TDateTime date) {
  return Operation(err, 0, [&] {
    if (!connection_->Connected())
      throw std::runtime_error("Internal_GetActualModuleId: нет соединения с базой данных");
    if (product.empty()) throw std::runtime_error("Internal_GetActualModuleId: не задано имя продукта");
    long partnerId = 0;
    if (!partner.empty()) {
      partnerId = IdByName(*this, err, "_vesk_partneri_", partner);
      if (err != kOk) return 0;
    }
    const long productId = IdByName(*this, err, "_vesk_produkti_", product);
    if (err != kOk) return 0;
    if (productId <= 0) throw std::runtime_error("Internal_GetActualModuleId: продукт \"" + product + "\" не найден");
    const int result = ActualModuleIdAt(err, productId, partnerId, date);
    return err == kOk ? result : 0;
  });
}

vesk_api_032* vesk_api_009::ActualModuleApiAt(int& err, const AnsiString& product, const AnsiString& partner,
                                              TDateTime date) {
  return Operation(err, static_cast<vesk_api_032*>(nullptr), [&]() -> vesk_api_032* {
    const int moduleId = ActualModuleIdByNamesAt(err, product, partner, date);
    if (err != kOk) return nullptr;
    if (moduleId <= 0)
      throw std::runtime_error("API_Get_Actual_Module_API: нет действующего модуля продукта \"" + product +
                               "\" партнёра \"" + partner + "\"");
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
  err = kOk;
  return vesk::rtl::StrToIntDef(pilot_list_.Values(name), 0);
}

std::int32_t vesk_api_020::Run_Actual_Module_API(int& err, AnsiString product) {
  return Operation(err, 0, [&] {
    int lookupErr = kOk;  // an unknown product runs as product 0
    const long productId = IdByName(*this, lookupErr, "_vesk_produkti_", product);
    std::int32_t value = 0;
    SendHostCommand(*this, err, hc::kRunModuleByProduct, &value, std::to_string(lookupErr == kOk ? productId : 0));
    return value;
  });
}

void vesk_api_022::SaveCalcAndOpenByModuleToDate(int& err, TDateTime date) {
  SendHostCommand(*this, err, hc::kSaveCalcAndOpenByModuleToDate, &date);
}
