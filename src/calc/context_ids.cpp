// The product and partner of the running module, looked up on every call
// (nothing is cached); a missing module row reads as 0.

#include "api/Tvesk_api.h"
#include "api/api_call.h"
#include "db/bound_statement.h"

int vesk_api_001::dbGetCurrentProductID(int& err) {
  return Operation(err, 0, [&] {
    return vesk::db::ReadBound<int>(*this, err, "select id_produkta from _vesk_moduli_ where [id]=?", {module_id_});
  });
}

int vesk_api_001::dbGetCurrentPartnerID(int& err) {
  return Operation(err, 0, [&] {
    return vesk::db::ReadBound<int>(*this, err, "select id_partnera from _vesk_moduli_ where [id]=?", {module_id_});
  });
}
