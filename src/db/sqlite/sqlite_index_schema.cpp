#include "db/sqlite/sqlite_index_schema.h"

#include "rtl/ansi_string.h"

namespace vesk::db {

std::vector<IndexColumnInfo> SqliteIndexColumns(Driver& driver, std::string_view table) {
  // The index pragmas answer from the schema this connection last read; a
  // statement on a table first notices a schema another connection changed
  // (an import in another process) and reloads it.
  ResultSet schema;
  driver.Prepare("SELECT 1 FROM sqlite_master WHERE 0")->FetchAll(schema);
  ResultSet indexes;
  driver.Prepare("PRAGMA index_list(" + driver.QuoteIdentifier(table) + ")")->FetchAll(indexes);
  std::vector<IndexColumnInfo> out;
  for (std::size_t i = 0; i < indexes.RowCount(); ++i) {
    const std::string name = indexes.Value(i, 1).AsString();
    if (rtl::SameText(std::string_view(name).substr(0, 17), "sqlite_autoindex_")) continue;
    const bool unique = indexes.Value(i, 2).AsInt64() != 0;
    ResultSet columns;
    driver.Prepare("PRAGMA index_info(" + driver.QuoteIdentifier(name) + ")")->FetchAll(columns);
    for (std::size_t k = 0; k < columns.RowCount(); ++k) {
      IndexColumnInfo c;
      c.table = std::string(table);
      c.index = name;
      c.ordinal = static_cast<int>(columns.Value(k, 0).AsInt64()) + 1;
      c.column = columns.Value(k, 2).AsString();  // NULL (empty) for an expression
      c.unique = unique;
      out.push_back(std::move(c));
    }
  }
  return out;
}

}  // namespace vesk::db
