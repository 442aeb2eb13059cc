// Copy and paste of a calc between metadata versions: the copy remembers the
// source in two global variables, the paste moves every value whose column
// has the same logical name (meta_column_name) in both versions.

#include <stdexcept>
#include <string>

#include "api/Tvesk_api.h"
#include "api/api_call.h"
#include "api/error_codes.h"
#include "api/host_commands.h"
#include "api/scoped_cursor.h"
#include "db/cursor/query.h"
#include "db/sql/sql_text.h"
#include "rtl/ansi_string.h"

namespace hc = vesk::api::host_command;
using vesk::api::kFailed;
using vesk::api::kOk;
using vesk::api::ScopedCursor;
using vesk::db::CheckIdentifier;

namespace {

constexpr const char* kCopyMetaDataVariable = "_vesk_internal_copy_data_meta_data_id_";
constexpr const char* kCopyCalcVariable = "_vesk_internal_copy_data_calc_id_";

// Source and target tables and columns of the columns both versions share.
std::string MappingQuery(int sourceMetaData, int targetMetaData) {
  return "SELECT  mt.table_name as t_f,mc.column_name as c_f,mt.calc_id_field_name as cid_f , mt2.table_name as "
         "t_t,mc2.column_name as c_t,mt2.calc_id_field_name as cid_t from (((_vesk_meta_data_tables_ mt \n"
         "left join _vesk_meta_data_columns_ mc on mc.id_table=mt.[id])\n"
         "left join _vesk_meta_data_columns_ mc2 on mc2.meta_column_name=mc.meta_column_name)\n"
         "left join _vesk_meta_data_tables_ mt2 on mt2.[id]=mc2.id_table)\n"
         "where mt.id_meta_data=" + std::to_string(sourceMetaData) +
         " and abs(mt.table_for_copy_data)=1 and mc.meta_column_name<>'' and mt.deleted=0 and mc.deleted=0 and "
         "mc2.deleted=0 and mt2.deleted=0 and mt2.id_meta_data=" + std::to_string(targetMetaData) +
         " and abs(mt2.table_for_copy_data)=1\n";
}

}  // namespace

void vesk_api_002::On_Meta_Data_Row_Copy(int& err, int calcId) {
  Operation(err, [&] {
    int ignored = kOk;  // the copy is a convenience: a failure shows only in the log
    vrSetVariable(ignored, kCopyMetaDataVariable, std::to_string(meta_data_id_), 0, 0, 0, 0, 0, 0);
    vrSetVariable(ignored, kCopyCalcVariable, std::to_string(calcId), 0, 0, 0, 0, 0, 0);
  });
}

void vesk_api_002::On_Meta_Data_Row_Paste(int& err, int calcId) {
  Operation(err, [&] {
    int readErr = kOk;
    const int sourceMetaData =
        vesk::rtl::StrToIntDef(vrGetVariable(readErr, kCopyMetaDataVariable, 0, 0, 0, 0, 0, 0), 0);
    const int sourceCalc = vesk::rtl::StrToIntDef(vrGetVariable(readErr, kCopyCalcVariable, 0, 0, 0, 0, 0, 0), 0);
    if (sourceMetaData <= 0 || sourceCalc <= 0) throw std::runtime_error("Нечего копировать");
    if (meta_data_id_ <= 0 || calcId <= 0) throw std::runtime_error("Некуда копировать");
    ScopedCursor mapping(*this, dbGetCursor(err, MappingQuery(sourceMetaData, meta_data_id_), 1, 1));
    if (err != kOk) return;
    for (mapping->First(); !mapping->Eof(); mapping->Next()) {
      try {
        // Why checked: the names come from the registry and are placed in statements.
        const std::string tf = CheckIdentifier(mapping->FieldByName("t_f").AsString());
        const std::string cf = CheckIdentifier(mapping->FieldByName("c_f").AsString());
        const std::string cidf = CheckIdentifier(mapping->FieldByName("cid_f").AsString());
        const std::string tt = CheckIdentifier(mapping->FieldByName("t_t").AsString());
        const std::string ct = CheckIdentifier(mapping->FieldByName("c_t").AsString());
        const std::string cidt = CheckIdentifier(mapping->FieldByName("cid_t").AsString());
        int rowErr = kOk;
        ScopedCursor source(*this, dbGetCursor(rowErr, "select [" + cf + "] from " + tf + " where [" + cidf +
                                                           "]=" + std::to_string(sourceCalc), 1, 1));
        if (rowErr != kOk) throw std::runtime_error(LastMessage());
        ScopedCursor target(*this, dbGetCursor(rowErr, "select [" + ct + "],[" + cidt + "] from " + tt + " where [" +
                                                           cidt + "]=" + std::to_string(calcId), 0, 1));
        if (rowErr != kOk) throw std::runtime_error(LastMessage());
        if (source->IsEmpty()) throw std::runtime_error("On_Meta_Data_Row_Paste: в " + tf + " нет строки расчёта " +
                                                        std::to_string(sourceCalc));
        if (target->IsEmpty()) throw std::runtime_error("On_Meta_Data_Row_Paste: в " + tt + " нет строки расчёта " +
                                                        std::to_string(calcId));
        source->First();
        target->First();
        target->Edit();
        target->Fields(0).SetAsVariant(source->Fields(0).AsVariant());
        target->Post();
      } catch (const std::exception& e) {
        Internal_SetLastError(e.what());  // the other columns are copied still
        err = kFailed;
      }
    }
  });
}

void vesk_api_020::Calc_User_Copy_Paste(int& err, bool copyOrPaste) {
  vesk::api::SendHostCommand(*this, err, hc::kCopyOrPasteCalc, &copyOrPaste);
}
