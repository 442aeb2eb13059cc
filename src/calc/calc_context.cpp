// The context of the running module: product, partner, workplace and category,
// looked up from the module id on every call.

#include <string>

#include "api/Tvesk_api.h"
#include "api/api_call.h"
#include "api/error_codes.h"
#include "db/bound_statement.h"

using vesk::api::kOk;

int vesk_api_001::dbGetCurrentKategoriyaID(int& err) {
  return Operation(err, 0, [&] {
    const int productId = dbGetCurrentProductID(err);
    // Without the product the category query would ask for product 0 and report success.
    if (err != kOk) return 0;
    return vesk::db::ReadBound<int>(*this, err, "select id_kategoriya from _vesk_produkti_ where [id]=?", {productId});
  });
}

namespace {

// The name getters' one pattern: the id from its getter (`err` its code),
// then the first column of the name query for it.
AnsiString ContextName(vesk_api& api, int& err, int id, const char* nameQuery) {
  if (err != kOk) return {};
  return vesk::db::ReadBound<AnsiString>(api, err, nameQuery, {id});
}

}  // namespace

AnsiString vesk_api_004::dbGetCurrentProduct(int& err) {
  return Operation(err, AnsiString(), [&] {
    return ContextName(*this, err, dbGetCurrentProductID(err), "select [name] from _vesk_produkti_ where [id]=?");
  });
}

AnsiString vesk_api_004::dbGetCurrentPartner(int& err) {
  return Operation(err, AnsiString(), [&] {
    return ContextName(*this, err, dbGetCurrentPartnerID(err), "select [name] from _vesk_partneri_ where [id]=?");
  });
}

AnsiString vesk_api_004::dbGetCurrentRabMesto(int& err) {
  return Operation(err, AnsiString(), [&] {
    return ContextName(*this, err, dbGetCurrentRabMestoID(err),
                       "select [name] from _vesk_rabochee_mesto_ where [id]=?");
  });
}

AnsiString vesk_api_004::dbGetCurrentRabMestoPrefix(int& err) {
  return Operation(err, AnsiString(), [&] {
    return ContextName(*this, err, dbGetCurrentRabMestoID(err),
                       "select [prefix] from _vesk_rabochee_mesto_ where [id]=?");
  });
}

AnsiString vesk_api_004::dbGetCurrentKategoriya(int& err) {
  return Operation(err, AnsiString(), [&] {
    return ContextName(*this, err, dbGetCurrentKategoriyaID(err), "select [name] from _vesk_kategorii_ where [id]=?");
  });
}
