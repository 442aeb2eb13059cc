#pragma once

// The declared Jet types of a PostgreSQL database's tables as the Jet
// translation asks for them, read through the connection's own ODBC driver.
// A table once read is kept until this connection changes a definition: the
// catalog is asked once per table, not once per statement. A table another
// workstation redefines meanwhile is seen after this connection's next
// definition or reconnection; a missing table is asked for again each time.

#include <map>
#include <string>
#include <string_view>

#include "db/sql/jet_schema.h"

namespace vesk::db {

class OdbcDriver;

class OdbcPostgresSchema final : public jet::JetSchema {
 public:
  explicit OdbcPostgresSchema(OdbcDriver& driver) : driver_(driver) {}
  const jet::SchemaTable* Table(std::string_view name) override;
  // A definition ran: every table is read again when next asked.
  void Forget() { tables_.clear(); }

 private:
  OdbcDriver& driver_;
  std::map<std::string, jet::SchemaTable, std::less<>> tables_;  // by the folded name
};

}  // namespace vesk::db
