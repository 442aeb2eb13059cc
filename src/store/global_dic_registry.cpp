#include "store/global_dic_registry.h"

#include "api/Tvesk_api.h"
#include "api/locked_insert.h"
#include "db/sql/sql_text.h"
#include "store/api_access.h"

namespace vesk::store {
namespace {

using db::QuoteText;

constexpr const char* kDicGenerator = "_vesk_global_dics_";
constexpr const char* kDicTableGenerator = "_vesk_global_dics_tables_";

std::string GeneratorAnchor(const char* generator) {
  return "update _Vesk_Generators_ set Step=Step where Table_name=" + QuoteText(generator);
}

}  // namespace

int FindGlobalDic(vesk_api& api, int& err, const std::string& name) {
  return api.dbGetIntFromQuery(
      err, "select [id] from _vesk_global_dics_ where deleted=0 and Dic_name=" + QuoteText(name), 0);
}

int RegisterGlobalDic(vesk_api& api, int& err, const std::string& name, const std::string& dbName, bool& created) {
  created = false;
  const int id = api.dbGenerateId(err, kDicGenerator);
  if (err != 0) return 0;
  return api::WithAnchorLock(api, ConnectionOf(api), GeneratorAnchor(kDicGenerator), err, [&]() -> int {
    const int existing = FindGlobalDic(api, err, name);
    if (err != 0 || existing > 0) return existing;
    api.dbExecuteQuery(err,
                       "insert into _vesk_global_dics_ "
                       "([id],Dic_name,deleted,db_name)values(" +
                           std::to_string(id) + "," + QuoteText(name) + ",0," + QuoteText(dbName) + ")");
    created = err == 0;
    return err == 0 ? id : 0;
  });
}

void RegisterGlobalDicTable(vesk_api& api, int& err, int dicId, const std::string& table) {
  const std::string count =
      "select count(*) from _vesk_global_dics_tables_ "
      "where deleted=0 and id_dic=" +
      std::to_string(dicId) + " and Table_Name=" + QuoteText(table);
  if (api.dbGetIntFromQuery(err, count, 0) > 0 || err != 0) return;
  const int id = api.dbGenerateId(err, kDicTableGenerator);
  if (err != 0) return;
  api::WithAnchorLock(api, ConnectionOf(api), GeneratorAnchor(kDicTableGenerator), err, [&] {
    if (api.dbGetIntFromQuery(err, count, 0) > 0 || err != 0) return 0;
    api.dbExecuteQuery(err,
                       "insert into _vesk_global_dics_tables_ "
                       "(id,id_dic,Table_Name,deleted)values(" +
                           std::to_string(id) + "," + std::to_string(dicId) + "," + QuoteText(table) + ",0)");
    return 0;
  });
}

bool RegisterModuleDicTable(vesk_api& api, int& err, int metaDataId, const std::string& table) {
  const std::string count =
      "select count(*) from _vesk_meta_data_tables_ where id_meta_data=" + std::to_string(metaDataId) +
      " and table_name=" + QuoteText(table);
  if (api.dbGetIntFromQuery(err, count, 0) > 0 || err != 0) return false;
  const int id = api.dbGenerateId(err, "Vesk_global_generator");
  if (err != 0) return false;
  return api::WithAnchorLock(api, ConnectionOf(api),
                             "update _vesk_meta_data_ set deleted=deleted where [id]=" + std::to_string(metaDataId),
                             err, [&] {
                               if (api.dbGetIntFromQuery(err, count, 0) > 0 || err != 0) return false;
                               api.dbExecuteQuery(err,
                                                  "insert into _vesk_meta_data_tables_ "
                                                  "(id,id_meta_data,table_name,is_spravochnik,"
                                                  "deleted)values(" +
                                                      std::to_string(id) + "," + std::to_string(metaDataId) + "," +
                                                      QuoteText(table) + ",1,0)");
                               return err == 0;
                             });
}

}  // namespace vesk::store
