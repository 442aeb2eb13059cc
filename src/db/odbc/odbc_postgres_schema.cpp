#include "db/odbc/odbc_postgres_schema.h"

#include "db/odbc/odbc_driver.h"
#include "db/odbc/odbc_markers.h"
#include "db/sql/jet_postgres_schema.h"
#include "rtl/ansi_string.h"

namespace vesk::db {

const jet::SchemaTable* OdbcPostgresSchema::Table(std::string_view name) {
  const std::string folded = rtl::LowerCase(name);
  if (auto it = tables_.find(folded); it != tables_.end()) return &it->second;
  static const std::string sql = ToOdbcMarkers(jet::kPostgresColumnsSql).sql;
  std::unique_ptr<Statement> stmt = driver_.PrepareNative(sql);
  stmt->Bind(1, Variant(folded));
  ResultSet rs;
  stmt->FetchAll(rs);
  if (rs.RowCount() == 0) return nullptr;
  jet::SchemaTable& table = tables_[folded];
  for (std::size_t row = 0; row < rs.RowCount(); ++row) {
    const std::string type = rs.Value(row, 1).AsString();
    table.columns.push_back({rs.Value(row, 0).AsString(), jet::TypeOfPostgresColumn(type), type});
  }
  table.Sign();
  return &table;
}

}  // namespace vesk::db
