#pragma once

// What a Jet statement needs beyond one statement of the target: SQLite
// changes a column's type or adds a numbered key only by building the table
// anew, and a crosstab's columns depend on the data. The translation says
// what to do; the driver runs it (for SQLite: sqlite_jet_plan.h), in one
// write transaction where it writes.

#include <cstdint>
#include <string>
#include <vector>

namespace vesk::db::jet {

// ALTER TABLE t ALTER COLUMN c type, or ADD COLUMN c COUNTER on a table that
// may have rows: the table made again with the column's new definition, its
// rows, other columns, indexes, triggers and counter kept.
struct TableRebuild {
  std::string table;       // as the statement names it
  std::string column;      // the column changed or added
  std::string definition;  // its new definition as SQLite reads it ("`c` TEXT(40) COLLATE JETNOCASE")
  // The column's new value from the old row, SQL over the old column
  // (`column` quoted); it fails for a value the new type cannot hold.
  std::string value;
  // The statement gave the type alone: the column keeps its NOT NULL,
  // DEFAULT, key and the like.
  bool keepConstraints = true;
  int maxLength = 0;  // a text type's size: a longer value does not fit; 0 none
  bool add = false;   // a new COUNTER column: rows numbered seed, seed + step... in the table's order
  std::int64_t seed = 1, step = 1;
};

// TRANSFORM agg SELECT ... GROUP BY ... PIVOT expr [IN (...)]: one column
// per value of the pivot, named by its text, holding the aggregate over the
// group's rows with that value (Null where there are none). The values are
// read first (`valuesSql`), then the query is made for them.
struct Crosstab {
  // Rows of (value, its text as Jet writes it): the columns, in order. It
  // reads the data unless `fixed` (IN gave the values).
  std::string valuesSql;
  bool fixed = false;
  std::string head;         // "SELECT" and the row headings
  std::string tail;         // FROM ... ORDER BY
  std::string pivot;        // the pivot's value, collated when a text
  std::string open, close;  // the aggregate around the value it reads: "sum(", ")"
  std::string value;        // that value ("1" for Count(*))
};

// One pivot column: the value as an SQL literal ("" for Null) and its name.
struct PivotValue {
  std::string literal;
  std::string name;
};

// The crosstab's query for these values.
std::string CrosstabQuery(const Crosstab& crosstab, const std::vector<PivotValue>& values);

struct Plan {
  // Statements: the statement, then `after`. Rebuild: the statement (if
  // any), the rebuild, then `after`.
  // Crosstab: the query made for the pivot's values.
  enum class Kind : std::uint8_t { Statements, Rebuild, Crosstab } kind = Kind::Statements;
  TableRebuild rebuild;
  Crosstab crosstab;
  // Statements run after the others, in their transaction (a counter's seed).
  std::vector<std::string> after;
};

}  // namespace vesk::db::jet
