#pragma once

// The declared Jet types of a PostgreSQL database's tables as the Jet
// translation asks for them, read through the connection's own ODBC driver.
// A table once read is kept until this connection changes a definition: the
// catalog is asked once per table, not once per statement. A table another
// workstation redefines meanwhile is seen after this connection's next
// definition or reconnection; a missing table is asked for again each time.

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "db/driver.h"
#include "db/sql/jet_schema.h"

namespace vesk::db {

class OdbcDriver;

class OdbcPostgresSchema final : public jet::JetSchema {
 public:
  explicit OdbcPostgresSchema(OdbcDriver& driver) : driver_(driver) {}
  const jet::SchemaTable* Table(std::string_view name) override;
  // Whether the column is the table's COUNTER (an identity), once Table()
  // has read the table.
  bool IsCounter(std::string_view table, std::string_view column) const;
  // A definition ran: every table is read again when next asked.
  void Forget() {
    tables_.clear();
    counters_.clear();
  }

 private:
  OdbcDriver& driver_;
  std::map<std::string, jet::SchemaTable, std::less<>> tables_;  // by the folded name
  std::map<std::string, std::string, std::less<>> counters_;     // the identity column of a table
};

// `statement`, whose result columns from the schema's columns read as their
// Jet types: Yes/No, Currency and COUNTER columns (the driver sees a
// smallint, a numeric and an integer) and numbers as declared.
std::unique_ptr<Statement> WithJetColumnTypes(std::unique_ptr<Statement> statement, OdbcPostgresSchema& schema);

}  // namespace vesk::db
