// Context getters of the API object.

#include "api/Tvesk_api.h"
#include "api/error_codes.h"

using vesk::api::kOk;

int vesk_api_001::dbGetCurrentModuleID(int& err) {
  err = kOk;
  return module_id_;
}

int vesk_api_001::dbGetCurrentMetaDataID(int& err) {
  err = kOk;
  return meta_data_id_;
}

int vesk_api_001::dbGetCurrentRabMestoID(int& err) {
  err = kOk;
  return 0;
}
