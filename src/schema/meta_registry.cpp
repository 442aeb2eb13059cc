// The metadata registry: a module's tables and columns per metadata version in
// _vesk_meta_data_tables_ and _vesk_meta_data_columns_, and the preloaded copy
// of it that the statement rewriting reads.

#include <stdexcept>
#include <string>
#include <vector>

#include "api/Tvesk_api.h"
#include "api/api_call.h"
#include "api/locked_insert.h"
#include "api/scoped_cursor.h"
#include "api/error_codes.h"
#include "db/bound_statement.h"
#include "db/cursor/query.h"
#include "db/sql/sql_text.h"

using vesk::api::kOk;
using vesk::db::ExecuteBound;
using vesk::db::ReadBound;

namespace {

int RegisteredTable(vesk_api& api, int& err, int metaDataId, const std::string& table) {
  return ReadBound<int>(api, err,
                        "select id from _vesk_meta_data_tables_ where id_meta_data=? and deleted=0 and table_name=?",
                        {metaDataId, table});
}

bool RegisteredColumn(vesk_api& api, int& err, const std::string& column, int tableId) {
  return ReadBound<int>(
             api, err,
             "select count(*) from _vesk_meta_data_columns_ where column_name=? and id_table=? and deleted=0",
             {column, tableId}) > 0;
}

}  // namespace

void vesk_api::Internal_Generate_Simple_Meta_Data(int& err, AnsiString table, AnsiString calcIdColumn,
                                                  bool isDictionary) {
  Operation(err, [&] {
    vesk::db::CheckIdentifier(table);
    vesk::api::ScopedCursor structure(*this, dbGetCursor(err, "select * from " + table + " where 0=1", 1, 1));
    if (err != kOk) return;
    std::vector<std::string> columns;
    for (int i = 0; i < structure->FieldDefs().Count(); ++i) columns.push_back(structure->FieldDefs()[i].Name());

    // Why: the registry names are texts, not table references; rewriting them
    // would register a column "tarif_id" as "tarif_12_id".
    SubstitutionOff off(*this);
    int tableId = RegisteredTable(*this, err, meta_data_id_, table);
    if (err != kOk) return;
    std::size_t missing = 0;
    for (const auto& column : columns) {
      if (tableId > 0) {
        const bool registered = RegisteredColumn(*this, err, column, tableId);
        if (err != kOk) return;
        if (registered) continue;
      }
      ++missing;
    }
    if (tableId > 0 && missing == 0) {
      structure.Close(err);
      return;
    }

    // Two workstations registering the same table at once must not both
    // insert it: the ids are drawn first, then check and insert run again
    // under the lock of the metadata version's row.
    std::vector<int> ids;
    for (std::size_t i = 0; i < missing + (tableId > 0 ? 0 : 1); ++i) {
      ids.push_back(dbGenerateId(err, "Vesk_global_generator"));
      if (err != kOk) return;
    }
    std::size_t nextId = 0;
    int columnErr = kOk;
    vesk::api::WithAnchorLock(
        *this, *connection_, "update _vesk_meta_data_ set deleted=deleted where [id]=?", {meta_data_id_}, err, [&] {
          tableId = RegisteredTable(*this, err, meta_data_id_, table);
          if (err != kOk) return 0;
          if (tableId <= 0) {
            tableId = ids[nextId++];
            ExecuteBound(*this, err,
                         "insert into _vesk_meta_data_tables_ (id,id_meta_data,table_name,meta_table_name,"
                         "is_spravochnik,calc_id_field_name,deleted)values(?,?,?,?,?,?,0)",
                         {tableId, meta_data_id_, table, table, isDictionary ? 1 : 0, calcIdColumn});
            if (err != kOk) return 0;
          }
          for (const auto& column : columns) {
            int stepErr = kOk;
            const bool registered = RegisteredColumn(*this, stepErr, column, tableId);
            if (stepErr == kOk && !registered) {
              if (nextId == ids.size())
                throw std::runtime_error("Internal_Generate_Simple_Meta_Data: реестр таблицы " + table +
                                         " изменился во время регистрации, повторите её");
              ExecuteBound(*this, stepErr,
                           "insert into _vesk_meta_data_columns_ (id,id_table,column_name,meta_column_name,"
                           "is_on_main_grid,main_grid_width,deleted)values(?,?,?,'',0,0,0)",
                           {ids[nextId++], tableId, column});
            }
            if (stepErr != kOk) columnErr = stepErr;
          }
          return 0;
        });
    if (err != kOk) return;
    err = columnErr;
    int closeErr = kOk;
    structure.Close(closeErr);
    if (closeErr != kOk) err = closeErr;
  });
}

void vesk_api_002::LoadPreloadedMetaData() {
  if (meta_data_id_ <= 0) return;
  SubstitutionOff off(*this);
  int err = kOk;
  meta_tables_cursor_ = dbGetCursor(
      err, "select * from _vesk_meta_data_tables_ where id_meta_data=" + std::to_string(meta_data_id_) +
               " and deleted=0",
      1, 1);
  if (err != kOk) return;
  try {
    for (meta_tables_cursor_->First(); !meta_tables_cursor_->Eof(); meta_tables_cursor_->Next()) {
      const int tableId = meta_tables_cursor_->FieldByName("id").AsInteger();
      TADOQuery* columns = dbGetCursor(
          err, "select * from _vesk_meta_data_columns_ where id_table=" + std::to_string(tableId) + " and deleted=0",
          1, 1);
      if (columns != nullptr) meta_columns_cursors_[tableId] = columns;
    }
  } catch (const std::exception& e) {
    Internal_SetLastError(e.what());
  }
}

void vesk_api_002::ClosePreloadedMetaData() {
  int err = kOk;
  if (meta_data_id_ > 0) {
    dbCloseCursor(err, meta_tables_cursor_);
    for (auto& [id, cursor] : meta_columns_cursors_) dbCloseCursor(err, cursor);
  }
  meta_tables_cursor_ = nullptr;
  // The rewriting caches dictionary names by cursor; a new cursor may reuse the address.
  dictionary_names_of_ = nullptr;
  meta_columns_cursors_.clear();
}

void vesk_api_015::Internal_Refresh_PreLoaded_MetaData() {
  if (meta_data_id_ <= 0) return;
  ReloadPreloadedMetaData();
}

void vesk_api_002::ReloadPreloadedMetaData() {
  ClosePreloadedMetaData();
  LoadPreloadedMetaData();
}
