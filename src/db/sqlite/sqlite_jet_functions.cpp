/*
 * Registers the Jet collation, operators, and the date, text, number and aggregate functions on
 * one connection.
 */
#include "db/sqlite/sqlite_jet_functions.h"

#include "db/sqlite/sqlite_jet_collation.h"

namespace vesk::db {

void RegisterJetFunctions(sqlite3* db) {
  RegisterJetCollation(db);
  RegisterJetOperators(db);
  RegisterJetDateFunctions(db);
  RegisterJetTextFunctions(db);
  RegisterJetNumberFunctions(db);
  RegisterJetAggregates(db);
}

}  // namespace vesk::db
