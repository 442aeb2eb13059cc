// Variables: named texts in _Vesk_Variables_, scoped by six ids.

#include <stdexcept>
#include <string>
#include <vector>

#include "api/Tvesk_api.h"
#include "api/api_call.h"
#include "api/error_codes.h"
#include "db/bound_statement.h"
#include "db/connection.h"
#include "db/sql/insert_if_absent.h"
#include "db/sql/sql_dialect.h"
#include "db/write_transaction.h"
#include "schema/internal_tables.h"

using vesk::api::kOk;
using vesk::db::ReadBound;

namespace {

// The key of a variable: the six scope ids and the name, with their values.
struct VariableKey {
  static constexpr const char* kCondition =
      "id_module=? and id_product=? and id_partner=? and id_rab_mesto=? and id_kategoriya=? and id_meta_data=? and "
      "var_name=?";
  std::vector<Variant> values;

  VariableKey(const AnsiString& name, int moduleId, int productId, int partnerId, int rabMestoId, int kategoriyaId,
              int metaDataId)
      : values{moduleId, productId, partnerId, rabMestoId, kategoriyaId, metaDataId, name} {}
};

}  // namespace

// Why the order: older clients that created a variable at the same moment left
// several rows for it, some never written; a read takes a written one, the
// oldest, so every workstation reads the same value.
AnsiString vesk_api::ReadVariable(int& err, const AnsiString& name, int moduleId, int productId, int partnerId,
                                  int rabMestoId, int kategoriyaId, int metaDataId) {
  return Operation(err, kStoredNames, AnsiString(), [&] {
    const VariableKey key(name, moduleId, productId, partnerId, rabMestoId, kategoriyaId, metaDataId);
    return ReadBound<AnsiString>(*this, err,
                                 std::string("select var_value from _Vesk_Variables_ where ") + key.kCondition +
                                     " order by case when var_value is null then 1 else 0 end,id",
                                 key.values);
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
  Operation(err, kStoredNames, [&] {
    EnsureTable(vesk::schema::kVariablesProbe, vesk::schema::VariablesScript(), true);
    const VariableKey key(name, moduleId, productId, partnerId, rabMestoId, kategoriyaId, metaDataId);
    const int present =
        ReadBound<int>(*this, err, std::string("select count(*) from _Vesk_Variables_ where ") + key.kCondition,
                       key.values);
    if (err != kOk) return;
    // The id is drawn before the transaction (see WriteTransaction), and only
    // for a variable that looks new.
    int id = 0;
    if (present == 0) {
      id = dbGenerateId(err, "Vesk_global_generator");
      if (err != kOk) return;
    }
    vesk::db::WriteTransaction transaction(*connection_);
    if (present == 0) {
      int insertErr = kOk;  // a failed insert shows as the missing row below
      std::vector<Variant> values{id};
      values.insert(values.end(), key.values.begin(), key.values.end());
      values.insert(values.end(), key.values.begin(), key.values.end());
      vesk::db::ExecuteInsertIfAbsent(
          *this, insertErr, "_Vesk_Variables_",
          "id,id_module,id_product,id_partner,id_rab_mesto,id_kategoriya,id_meta_data,var_name", "?,?,?,?,?,?,?,?",
          key.kCondition, values);
    }
    std::vector<Variant> values{value};
    values.insert(values.end(), key.values.begin(), key.values.end());
    const int rows = vesk::db::ExecuteBound(
        *this, std::string("update _Vesk_Variables_ set var_value=? where ") + key.kCondition, values);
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
  Operation(err, [&] { vrSetVariable(err, name, value, module_id_, 0, 0, 0, 0, 0); });
}

AnsiString vesk_api_001::vrGetVariableCurModule(int& err, AnsiString name) {
  return Operation(err, AnsiString(), [&] { return vrGetVariable(err, name, module_id_, 0, 0, 0, 0, 0); });
}

void vesk_api_001::vrSetVariableCurProduct(int& err, AnsiString name, AnsiString value) {
  Operation(err, [&] {
    const int product = dbGetCurrentProductID(err);
    if (err != kOk) return;
    vrSetVariable(err, name, value, 0, product, 0, 0, 0, 0);
  });
}

AnsiString vesk_api_001::vrGetVariableCurProduct(int& err, AnsiString name) {
  return Operation(err, AnsiString(), [&] {
    const int product = dbGetCurrentProductID(err);
    if (err != kOk) return AnsiString();
    return vrGetVariable(err, name, 0, product, 0, 0, 0, 0);
  });
}

void vesk_api_001::vrSetVariableCurPartner(int& err, AnsiString name, AnsiString value) {
  Operation(err, [&] {
    const int partner = dbGetCurrentPartnerID(err);
    if (err != kOk) return;
    vrSetVariable(err, name, value, 0, 0, partner, 0, 0, 0);
  });
}

AnsiString vesk_api_001::vrGetVariableCurPartner(int& err, AnsiString name) {
  return Operation(err, AnsiString(), [&] {
    const int partner = dbGetCurrentPartnerID(err);
    if (err != kOk) return AnsiString();
    return vrGetVariable(err, name, 0, 0, partner, 0, 0, 0);
  });
}

void vesk_api_001::vrSetVariableCurProductPartner(int& err, AnsiString name, AnsiString value) {
  Operation(err, [&] {
    const int product = dbGetCurrentProductID(err);
    if (err != kOk) return;
    const int partner = dbGetCurrentPartnerID(err);
    if (err != kOk) return;
    vrSetVariable(err, name, value, 0, product, partner, 0, 0, 0);
  });
}

AnsiString vesk_api_001::vrGetVariableCurProductPartner(int& err, AnsiString name) {
  return Operation(err, AnsiString(), [&] {
    const int product = dbGetCurrentProductID(err);
    if (err != kOk) return AnsiString();
    const int partner = dbGetCurrentPartnerID(err);
    if (err != kOk) return AnsiString();
    return vrGetVariable(err, name, 0, product, partner, 0, 0, 0);
  });
}
