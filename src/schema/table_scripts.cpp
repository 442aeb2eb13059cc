// The creation, index and update-template generators: statements that
// re-create a table elsewhere, one per script entry, without GO lines.

#include "schema/table_scripts.h"
#include "db/sql/sql_dialect.h"

#include <stdexcept>
#include <vector>

#include "api/Tvesk_api.h"
#include "api/api_call.h"
#include "api/error_codes.h"
#include "api/scoped_cursor.h"
#include "db/connection.h"
#include "db/connection_kinds.h"
#include "db/cursor/query.h"
#include "db/sql/sql_text.h"
#include "rtl/ansi_string.h"
#include "schema/script_columns.h"

using vesk::api::kOk;

namespace vesk::schema {

void AppendIndexScript(const std::vector<db::IndexColumnInfo>& rows, std::string_view schemaTable,
                       std::string_view table, TStrings& script) {
  auto onTable = [&](const db::IndexColumnInfo& r) { return rtl::SameText(r.table, schemaTable); };
  for (const auto& first : rows) {
    if (!onTable(first) || first.ordinal != 1) continue;
    std::string kind = first.unique ? "UNIQUE" : "";
    if (first.clustered) kind += kind.empty() ? "CLUSTERED" : " CLUSTERED";
    if (kind.empty()) kind = " ";
    script.Add("DROP INDEX [" + first.index + "]");
    std::string create = "CREATE " + kind + " INDEX [" + first.index + "] ON [" + std::string(table) + "] (";
    for (int position = 1;; ++position) {
      const db::IndexColumnInfo* found = nullptr;
      for (const auto& r : rows)
        if (onTable(r) && r.ordinal == position && r.index == first.index) {
          found = &r;
          break;
        }
      if (found == nullptr) break;
      if (position > 1) create += ",";
      create += "[" + found->column + "]";
    }
    script.Add(create + ")");
  }
}

}  // namespace vesk::schema

namespace {

void RequireList(const void* list, const char* operation) {
  if (list == nullptr) throw std::invalid_argument(std::string(operation) + ": не задан список для скрипта");
}

}  // namespace

AnsiString vesk_api::Internal_Generate_Create_Table_Script(int& err, AnsiString table, TStringList* script) {
  return Operation(err, AnsiString(), [&]() -> AnsiString {
    RequireList(script, "Internal_Generate_Create_Table_Script");
    script->Clear();
    vesk::db::CheckIdentifier(table);
    vesk::api::ScopedCursor structure(*this, dbGetCursor(err, "select * from " + table + " where 0=1", 1, 1));
    if (err != kOk) return {};
    const TFieldDefs& defs = structure->FieldDefs();
    if (defs.Count() == 0) return {};
    const std::string add = std::string(vesk::db::DialectFor(db_dialect_).AddColumnWords()) + "[";
    // A COUNTER column is made with the table: the embedded engine cannot add
    // one to an existing table, and MS SQL and Access create it either way.
    std::string counter;
    int counterIndex = -1;
    std::vector<std::string> sequences;
    for (int i = 0; i < defs.Count(); ++i) {
      if (defs[i].DataType() != TFieldType::ftAutoInc) continue;
      if (const std::string sequence = vesk::schema::CounterSequenceStatement(table, defs[i].Name(), db_dialect_);
          !sequence.empty())
        sequences.push_back(sequence);
      else if (counterIndex < 0) {
        counterIndex = i;
        counter = ", [" + defs[i].Name() + "] " + *vesk::schema::CreateColumnType(defs[i], db_dialect_);
      }
    }
    script->Add("create table " + table + " (vesk_tmp_field_326457715 integer" + counter + ")");
    for (int i = 0; i < defs.Count(); ++i) {
      const auto type = vesk::schema::CreateColumnType(defs[i], db_dialect_);
      if (!type) {
        err = vesk::api::kFailed;
        Internal_SetLastError("Internal_Generate_Create_Table_Script: the column " + defs[i].Name() + " of " + table +
                              " has a type (" + vesk::db::FieldTypeName(defs[i].DataType()) +
                              ") the script cannot write");
        return defs[i].Name();
      }
      if (i == counterIndex) continue;
      script->Add("alter table " + table + add + defs[i].Name() + "] " + *type);
    }
    script->Add("alter table " + table + " drop column vesk_tmp_field_326457715");
    for (const auto& sequence : sequences) script->Add(sequence);
    structure.Close(err);
    return {};
  });
}

void vesk_api_004::Internal_Generate_Indexes_Table_Script(int& err, AnsiString table, TStringList* script) {
  Operation(err, [&] {
    RequireList(script, "Internal_Generate_Indexes_Table_Script");
    script->Clear();
    vesk::db::CheckIdentifier(table);
    const AnsiString physical = dbReplaseSpravochnikTablesInString(table);
    vesk::schema::AppendIndexScript(connection_->driver().IndexColumns(physical), physical, table, *script);
  });
}

AnsiString vesk_api_007::Internal_Generate_CPPBuilder_Update_Row_Script(int& err, AnsiString table, AnsiString file) {
  using vesk::schema::ScriptKind;
  return Operation(err, AnsiString(), [&]() -> AnsiString {
    vesk::db::CheckIdentifier(table);
    vesk::api::ScopedCursor structure(*this, dbGetCursor(err, "select * from " + table + " where 0=1", 1, 1));
    if (err != kOk) return {};
    const TFieldDefs& defs = structure->FieldDefs();
    if (defs.Count() == 0) return {};
    TStringList lines;
    const std::string header = "\"update " + table + " set \\n\"";
    lines.Add(header);
    std::string whereLine;
    int counted = 0;
    for (int i = 0; i < defs.Count(); ++i) {
      std::string placeholder;
      switch (vesk::schema::ScriptKindOf(defs[i].DataType())) {
        case ScriptKind::Text: placeholder = "'%s'"; break;
        case ScriptKind::Integer:
        case ScriptKind::Boolean: placeholder = "%i"; break;
        case ScriptKind::Float: placeholder = "%f"; break;
        case ScriptKind::Date: placeholder = "%s <тут результат функции Internal_Convert_Date_To_SQL>"; break;
        case ScriptKind::Other:
          err = vesk::api::kFailed;
          return defs[i].Name();
      }
      if (i == 0) {
        whereLine = "\"where [" + defs[i].Name() + "]=" + placeholder + "\\n\"";
        continue;
      }
      const std::string item = "\"   [" + defs[i].Name() + "]=" + placeholder;
      const bool last = i == defs.Count() - 1;
      if (++counted == 38 || last) {
        lines.Add(item + "\\n\"");
        lines.Add(whereLine);
        counted = 0;
        if (!last) {
          lines.Add("");
          lines.Add(header);
        }
      } else {
        lines.Add(item + ",\\n\"");
      }
    }
    lines.SaveToFile(file);
    return {};
  });
}
