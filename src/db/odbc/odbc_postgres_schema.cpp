/*
 * Reads the PostgreSQL declarations of a table's columns through the driver's own native
 * statements and caches them under the table's lower-cased name. It also wraps statements so that
 * result columns taken from known tables report Jet type names. The wrapper passes parameters,
 * execution and column counts straight through. It only rewrites declaredType, both when columns
 * are described and after FetchAll has filled a result, which can make the catalog query run while
 * a statement is being read.
 */
#include "db/odbc/odbc_postgres_schema.h"

#include "db/odbc/odbc_driver.h"
#include "db/odbc/odbc_markers.h"
#include "db/sql/jet_postgres_schema.h"
#include "rtl/ansi_string.h"

namespace vesk::db {
namespace {

class JetTypedStatement final : public Statement {
 public:
  JetTypedStatement(std::unique_ptr<Statement> inner, OdbcPostgresSchema& schema)
      : inner_(std::move(inner)), schema_(schema) {}

  int ParameterCount() override { return inner_->ParameterCount(); }
  void Bind(int index, const Variant& value) override { inner_->Bind(index, value); }
  std::vector<ColumnInfo> Columns() override {
    std::vector<ColumnInfo> columns = inner_->Columns();
    Retype(columns);
    return columns;
  }
  std::size_t ColumnCount() override { return inner_->ColumnCount(); }
  void FetchAll(ResultSet& out) override {
    inner_->FetchAll(out);
    Retype(out.columns);
  }
  int Execute() override { return inner_->Execute(); }

 private:
  void Retype(std::vector<ColumnInfo>& columns) {
    // Columns with no base table (expressions) keep the driver's type. Yes/No and Currency are
    // checked before the counter. Only Number columns that are not the counter take their
    // PostgreSQL declaration. Every other type is left as the driver gave it.
    for (ColumnInfo& c : columns) {
      if (c.baseTable.empty()) continue;
      const jet::SchemaTable* table = schema_.Table(c.baseTable);
      const jet::SchemaColumn* column = table ? table->Find(c.baseColumn) : nullptr;
      if (column == nullptr) continue;
      if (column->type == jet::ValueType::YesNo) c.declaredType = "yesno";
      else if (column->type == jet::ValueType::Currency) c.declaredType = "currency";
      else if (schema_.IsCounter(c.baseTable, column->name)) c.declaredType = "counter";
      else if (column->type == jet::ValueType::Number) c.declaredType = column->declared;
    }
  }

  std::unique_ptr<Statement> inner_;
  OdbcPostgresSchema& schema_;
};

}  // namespace

bool OdbcPostgresSchema::IsCounter(std::string_view table, std::string_view column) const {
  // The lookup uses the same lower-cased key that Table stores under. The answer is false for a
  // table not yet read.
  const auto it = counters_.find(rtl::LowerCase(table));
  return it != counters_.end() && jet::SameAsciiName(it->second, column);
}

const jet::SchemaTable* OdbcPostgresSchema::Table(std::string_view name) {
  const std::string folded = rtl::LowerCase(name);
  if (auto it = tables_.find(folded); it != tables_.end()) return &it->second;
  // The catalog query is converted to '?' markers once per process and prepared again on each
  // cache miss. Its single parameter is the folded table name.
  static const std::string sql = ToOdbcMarkers(jet::kPostgresColumnsSql).sql;
  std::unique_ptr<Statement> stmt = driver_.PrepareNative(sql);
  stmt->Bind(1, Variant(folded));
  ResultSet rs;
  stmt->FetchAll(rs);
  // No rows means no such table. Nothing is stored, so the next call asks the catalog again.
  if (rs.RowCount() == 0) return nullptr;
  jet::SchemaTable& table = tables_[folded];
  // Each row gives a column's name, its PostgreSQL type and an identity flag. The PostgreSQL type
  // is kept both as text and mapped to a Jet type.
  for (std::size_t row = 0; row < rs.RowCount(); ++row) {
    const std::string type = rs.Value(row, 1).AsString();
    table.columns.push_back({rs.Value(row, 0).AsString(), jet::TypeOfPostgresColumn(type), type});
    // If more than one column is flagged, the last flagged column is the one kept as the counter.
    if (rs.Value(row, 2).AsInt64() != 0) counters_[folded] = table.columns.back().name;
  }
  table.Sign();
  return &table;
}


std::unique_ptr<Statement> WithJetColumnTypes(std::unique_ptr<Statement> statement, OdbcPostgresSchema& schema) {
  return std::make_unique<JetTypedStatement>(std::move(statement), schema);
}

}  // namespace vesk::db
