#pragma once

// The registrations of imported dictionary tables: global dictionaries in
// _vesk_global_dics_, their tables in _vesk_global_dics_tables_, module
// dictionary tables in _vesk_meta_data_tables_. Each insert-if-absent draws
// its id first and then checks and inserts under one write lock, so that
// workstations registering the same name at once make one row.

#include <string>

class vesk_api;

namespace vesk::store {

// The id of the usable global dictionary `name`, 0 when there is none.
int FindGlobalDic(vesk_api& api, int& err, const std::string& name);

// Registers the global dictionary `name` with its database file name (empty:
// the main database) unless a usable one exists. Returns its id, and in
// `created` whether this call made it; 0 on failure (err set).
int RegisterGlobalDic(vesk_api& api, int& err, const std::string& name, const std::string& dbName, bool& created);

// Registers `table` as a table of the global dictionary `dicId` unless it is.
void RegisterGlobalDicTable(vesk_api& api, int& err, int dicId, const std::string& table);

// Registers `table` as a dictionary table of the metadata version unless it
// is; true when this call registered it.
bool RegisterModuleDicTable(vesk_api& api, int& err, int metaDataId, const std::string& table);

}  // namespace vesk::store
