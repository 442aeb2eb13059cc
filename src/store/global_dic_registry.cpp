#include "store/global_dic_registry.h"

#include "api/Tvesk_api.h"
#include "api/error_codes.h"
#include "api/locked_insert.h"
#include "db/bound_statement.h"
#include "store/api_access.h"

namespace vesk::store {
namespace {

using api::kOk;
using db::ExecuteBound;
using db::ReadBound;

constexpr const char* kDicGenerator = "_vesk_global_dics_";
constexpr const char* kDicTableGenerator = "_vesk_global_dics_tables_";
constexpr const char* kGeneratorAnchor = "update _Vesk_Generators_ set Step=Step where Table_name=?";

}  // namespace

int FindGlobalDic(vesk_api& api, int& err, const std::string& name) {
  return ReadBound<int>(api, err, "select [id] from _vesk_global_dics_ where deleted=0 and Dic_name=?",
                        {Variant(name)});
}

int RegisterGlobalDic(vesk_api& api, int& err, const std::string& name, const std::string& dbName, bool& created) {
  created = false;
  const int id = api.dbGenerateId(err, kDicGenerator);
  if (err != kOk) return 0;
  return api::WithAnchorLock(api, ConnectionOf(api), kGeneratorAnchor, {Variant(kDicGenerator)}, err, [&]() -> int {
    const int existing = FindGlobalDic(api, err, name);
    if (err != kOk || existing > 0) return existing;
    ExecuteBound(api, err, "insert into _vesk_global_dics_ ([id],Dic_name,deleted,db_name)values(?,?,0,?)",
                 {Variant(id), Variant(name), Variant(dbName)});
    created = err == kOk;
    return err == kOk ? id : 0;
  });
}

void RegisterGlobalDicTable(vesk_api& api, int& err, int dicId, const std::string& table) {
  const auto registered = [&] {
    return ReadBound<int>(api, err,
                          "select count(*) from _vesk_global_dics_tables_ where deleted=0 and id_dic=? and "
                          "Table_Name=?",
                          {Variant(dicId), Variant(table)}) > 0;
  };
  if (registered() || err != kOk) return;
  const int id = api.dbGenerateId(err, kDicTableGenerator);
  if (err != kOk) return;
  api::WithAnchorLock(api, ConnectionOf(api), kGeneratorAnchor, {Variant(kDicTableGenerator)}, err, [&] {
    if (registered() || err != kOk) return 0;
    ExecuteBound(api, err, "insert into _vesk_global_dics_tables_ (id,id_dic,Table_Name,deleted)values(?,?,?,0)",
                 {Variant(id), Variant(dicId), Variant(table)});
    return 0;
  });
}

bool RegisterModuleDicTable(vesk_api& api, int& err, int metaDataId, const std::string& table) {
  const auto registered = [&] {
    return ReadBound<int>(api, err,
                          "select count(*) from _vesk_meta_data_tables_ where id_meta_data=? and table_name=?",
                          {Variant(metaDataId), Variant(table)}) > 0;
  };
  if (registered() || err != kOk) return false;
  const int id = api.dbGenerateId(err, "Vesk_global_generator");
  if (err != kOk) return false;
  return api::WithAnchorLock(api, ConnectionOf(api), "update _vesk_meta_data_ set deleted=deleted where [id]=?",
                             {Variant(metaDataId)}, err, [&] {
                               if (registered() || err != kOk) return false;
                               ExecuteBound(api, err,
                                            "insert into _vesk_meta_data_tables_ "
                                            "(id,id_meta_data,table_name,is_spravochnik,deleted)values(?,?,?,1,0)",
                                            {Variant(id), Variant(metaDataId), Variant(table)});
                               return err == kOk;
                             });
}

}  // namespace vesk::store
