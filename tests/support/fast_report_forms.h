#pragma once

// A FastReport form registered for the API object's metadata version, its
// template in the file store (the host's schema must exist).

#include <cstdint>
#include <string>
#include <vector>

#include "api/Tvesk_api.h"
#include "rtl/stream.h"

namespace vesk::test {

// Registers form `name` with registration row `rowId` and `bytes` as its
// template in the file store (empty bytes: registered without a template).
// Returns the template's file store id (0 without one), or -1 when something
// failed (the API object's last message says what).
inline long RegisterFastReportForm(vesk_api_032& api, const std::string& name, const std::string& bytes, int rowId) {
  int err = 0;
  const int meta = api.dbGetCurrentMetaDataID(err);
  long fileId = 0;
  if (!bytes.empty()) {
    TMemoryStream stream(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    fileId = api.dbAddUpdateFileToStore(err, "ORX5Report.fr3", 0, false, &stream);
    if (err != 0) return -1;
  }
  api.dbExecuteQuery(err, "insert into _vesk_fast_reports_forms_ (id, name, id_meta_data, id_form_in_file_store, deleted) "
                          "values (" + std::to_string(rowId) + ", '" + name + "', " + std::to_string(meta) + ", " +
                              std::to_string(fileId) + ", 0)");
  return err == 0 ? fileId : -1;
}

}  // namespace vesk::test
