#pragma once

// The declared Jet types of a database's columns, as the binder asks for
// them: one table at a time, by the name a statement gives it. A connection
// keeps its own (the SQLite driver's reads them from the declared types of
// its tables and views); the translation records which tables it read and
// their signatures, so a cached translation is used again only while they
// are unchanged.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "db/sql/jet_tree.h"

namespace vesk::db::jet {

struct SchemaColumn {
  std::string name;  // as declared
  ValueType type = ValueType::Unknown;
  std::string declared;  // the declared type as the engine keeps it ("TEXT(50)", "INTEGER")
  // The engine turns every value written to it into text, so no number sorts
  // before its texts (SQLite's TEXT affinity).
  bool textOnly = false;
};

struct SchemaTable {
  std::vector<SchemaColumn> columns;
  std::uint64_t signature = 0;  // of the names and types: equal while the columns are
  // A COUNTER that steps by other than 1: its column and step.
  std::string counter;
  std::int64_t counterStep = 1;

  // The column named `name` (ASCII letter case ignored, as the engine
  // matches names); nullptr when the table has none.
  const SchemaColumn* Find(std::string_view name) const;
  // Computes `signature` from the columns.
  void Sign();
};

class JetSchema {
 public:
  virtual ~JetSchema() = default;
  // The columns of the table or view `name`; nullptr when the database has
  // none of that name. The pointer stays valid until the schema is next
  // asked after a change of the database's definitions.
  virtual const SchemaTable* Table(std::string_view name) = 0;
};

// A table the translation read the types of, and what it found: the
// signature, 0 when there was no such table.
struct SchemaDependency {
  std::string table;
  std::uint64_t signature = 0;
};

// The value type of a column declared as `declared` (YESNO, CURRENCY,
// DATETIME, TEXT(50), LONGBINARY, the engine's own names...): Unknown when
// the declaration says nothing (an expression's column in a view).
ValueType TypeOfDeclared(std::string_view declared);

// A counter's seed and step as a table's definition keeps them beside the
// engine's auto-increment key ("INTEGER /*COUNTER(100, 5)*/ PRIMARY KEY..."):
// the marker's text, and the step it gives (1 when `definition` has none).
std::string CounterMarker(std::int64_t seed, std::int64_t step);
std::int64_t CounterStepOf(std::string_view definition);

// Two names the same for the engine: ASCII letters in any case.
bool SameAsciiName(std::string_view a, std::string_view b);

}  // namespace vesk::db::jet
