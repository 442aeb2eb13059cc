// Variables: named texts in _Vesk_Variables_, scoped by six ids.

#include <span>
#include <stdexcept>
#include <string>

#include "api/Tvesk_api.h"
#include "api/api_call.h"
#include "db/connection.h"
#include "db/cursor/query.h"
#include "db/sql/sql_dialect.h"
#include "db/sql/sql_text.h"
#include "schema/internal_tables.h"
#include "api/scoped_cursor.h"
#include "db/write_transaction.h"

namespace {

// The key of a variable: the six scope ids and the name.
std::string VariableKey(const AnsiString& name, int moduleId, int productId, int partnerId, int rabMestoId,
                        int kategoriyaId, int metaDataId) {
  return "id_module=" + std::to_string(moduleId) + " and id_product=" + std::to_string(productId) +
         " and id_partner=" + std::to_string(partnerId) + " and id_rab_mesto=" + std::to_string(rabMestoId) +
         " and id_kategoriya=" + std::to_string(kategoriyaId) + " and id_meta_data=" + std::to_string(metaDataId) +
         " and var_name=" + vesk::db::QuoteText(name);
}

}  // namespace

// Why the order: older clients that created a variable at the same moment left
// several rows for it, some never written; a read takes a written one, the
// oldest, so every workstation reads the same value.
AnsiString vesk_api::ReadVariable(int& err, const AnsiString& name, int moduleId, int productId, int partnerId,
                                  int rabMestoId, int kategoriyaId, int metaDataId) {
  SubstitutionOff off(*this);
  err = 0;
  return vesk::api::Guarded(*this, err, AnsiString(), [&] {
    vesk::api::ScopedCursor q(
        *this, dbGetCursor(err,
                           "select * from _Vesk_Variables_ where " +
                               VariableKey(name, moduleId, productId, partnerId, rabMestoId, kategoriyaId,
                                           metaDataId) +
                               " order by case when var_value is null then 1 else 0 end,id",
                           1, 1));
    if (err != 0) return AnsiString();
    return q->IsEmpty() ? AnsiString() : q->FieldByName("var_value").AsString();
  });
}

AnsiString vesk_api_001::vrGetVariable(int& err, AnsiString name, int moduleId, int productId, int partnerId,
                                       int rabMestoId, int kategoriyaId, int metaDataId) {
  return ReadVariable(err, name, moduleId, productId, partnerId, rabMestoId, kategoriyaId, metaDataId);
}

// Why insert-if-absent in a write transaction: workstations that set a new
// variable at the same moment must not each add a row. The value goes to every
// row of the key, so rows that older clients duplicated all read the same.
void vesk_api_001::vrSetVariable(int& err, AnsiString name, AnsiString value, int moduleId, int productId,
                                 int partnerId, int rabMestoId, int kategoriyaId, int metaDataId) {
  SubstitutionOff off(*this);
  err = 0;
  vesk::api::GuardedVoid(*this, err, [&] {
    EnsureTable(vesk::schema::kVariablesProbe, vesk::schema::VariablesScript(), true);
    const std::string key = VariableKey(name, moduleId, productId, partnerId, rabMestoId, kategoriyaId, metaDataId);
    const int present = dbGetIntFromQuery(err, "select count(*) from _Vesk_Variables_ where " + key, 0);
    if (err != 0) return;
    // The id is drawn before the transaction (see WriteTransaction), and only
    // for a variable that looks new.
    int id = 0;
    if (present == 0) {
      id = dbGenerateId(err, "Vesk_global_generator");
      if (err != 0) return;
    }
    vesk::db::WriteTransaction transaction(*connection_);
    if (present == 0) {
      int insertErr = 0;  // a failed insert shows as the missing row below
      dbExecuteQuery(insertErr,
                     vesk::db::DialectFor(db_dialect_).InsertIfAbsent(
                         "_Vesk_Variables_",
                         "id,id_module,id_product,id_partner,id_rab_mesto,id_kategoriya,id_meta_data,var_name",
                         std::to_string(id) + "," + std::to_string(moduleId) + "," + std::to_string(productId) +
                             "," + std::to_string(partnerId) + "," + std::to_string(rabMestoId) + "," +
                             std::to_string(kategoriyaId) + "," + std::to_string(metaDataId) + "," +
                             vesk::db::QuoteText(name),
                         key));
    }
    const Variant bound{std::string(value)};
    const int rows = connection_->Execute(
        dbReplaseSpravochnikTablesInString("update _Vesk_Variables_ set var_value=? where " + key),
        std::span<const Variant>(&bound, 1));
    // Why: a value without its row would be lost silently.
    if (rows == 0) throw std::runtime_error("vrSetVariable: не удалось создать переменную " + name);
    transaction.Commit();
  });
}

// The scoped wrappers: the scope ids are looked up first; a failed lookup is
// passed on and nothing is read or written.
// Why: going on with the id 0 would read or overwrite the global variable of
// that name instead of the product's or partner's.

void vesk_api_001::vrSetVariableCurModule(int& err, AnsiString name, AnsiString value) {
  int local = 0;
  vrSetVariable(local, name, value, module_id_, 0, 0, 0, 0, 0);
  err = local;
}

AnsiString vesk_api_001::vrGetVariableCurModule(int& err, AnsiString name) {
  int local = 0;
  AnsiString value = vrGetVariable(local, name, module_id_, 0, 0, 0, 0, 0);
  err = local;
  return value;
}

void vesk_api_001::vrSetVariableCurProduct(int& err, AnsiString name, AnsiString value) {
  const int product = dbGetCurrentProductID(err);
  if (err != 0) return;
  int local = 0;
  vrSetVariable(local, name, value, 0, product, 0, 0, 0, 0);
  err = local;
}

AnsiString vesk_api_001::vrGetVariableCurProduct(int& err, AnsiString name) {
  const int product = dbGetCurrentProductID(err);
  if (err != 0) return {};
  int local = 0;
  AnsiString value = vrGetVariable(local, name, 0, product, 0, 0, 0, 0);
  err = local;
  return value;
}

void vesk_api_001::vrSetVariableCurPartner(int& err, AnsiString name, AnsiString value) {
  const int partner = dbGetCurrentPartnerID(err);
  if (err != 0) return;
  int local = 0;
  vrSetVariable(local, name, value, 0, 0, partner, 0, 0, 0);
  err = local;
}

AnsiString vesk_api_001::vrGetVariableCurPartner(int& err, AnsiString name) {
  const int partner = dbGetCurrentPartnerID(err);
  if (err != 0) return {};
  int local = 0;
  AnsiString value = vrGetVariable(local, name, 0, 0, partner, 0, 0, 0);
  err = local;
  return value;
}

void vesk_api_001::vrSetVariableCurProductPartner(int& err, AnsiString name, AnsiString value) {
  const int product = dbGetCurrentProductID(err);
  if (err != 0) return;
  const int partner = dbGetCurrentPartnerID(err);
  if (err != 0) return;
  int local = 0;
  vrSetVariable(local, name, value, 0, product, partner, 0, 0, 0);
  err = local;
}

AnsiString vesk_api_001::vrGetVariableCurProductPartner(int& err, AnsiString name) {
  const int product = dbGetCurrentProductID(err);
  if (err != 0) return {};
  const int partner = dbGetCurrentPartnerID(err);
  if (err != 0) return {};
  int local = 0;
  AnsiString value = vrGetVariable(local, name, 0, product, partner, 0, 0, 0);
  err = local;
  return value;
}
