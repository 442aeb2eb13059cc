// Create-if-missing for the library's own tables.

#include "api/Tvesk_api.h"
#include "api/error_codes.h"
#include "db/write_transaction.h"
#include "schema/internal_tables.h"

using vesk::api::kOk;

// Why the creation runs in a write transaction and re-probes: workstations
// that start together all find the table missing. On the embedded database the
// transaction lets one of them create the whole table (a script's columns
// included) while the others wait and then find it made; on a server, where
// creation cannot be held off that way, a creation that fails because another
// workstation made the table meanwhile is no failure.
bool vesk_api::EnsureTable(std::string_view probe, const std::string& creation, bool isScript, bool force) {
  int err = kOk;
  dbExecuteQuery(err, std::string(probe));
  if (err == kOk && !force) return true;
  vesk::db::WriteTransaction transaction(*connection_);
  if (!force && transaction.HoldsWriteLock()) {
    dbExecuteQuery(err, std::string(probe));
    if (err == kOk) return true;
  }
  if (isScript) {
    dbExecuteQueryGO(err, creation);
  } else {
    dbExecuteQuery(err, creation);
    if (err != kOk) dbExecuteQuery(err, std::string(probe));
  }
  transaction.Commit();
  return err == kOk || isScript;
}

void vesk_api_001::Internal_SimpleDic_CheckAndCreateShema(bool force) {
  EnsureTable(vesk::schema::kSimpleDicProbe, vesk::schema::SimpleDicScript(), true, force);
}

void vesk_api_001::Internal_QR_Form_CheckAndCreateShema(bool force) {
  EnsureTable(vesk::schema::kQrFormsSettingsProbe, vesk::schema::QrFormsSettingsScript(), true, force);
}
