#pragma once

#include <sqlite3.h>

namespace vesk::db {

// Registers on `db` what the Jet translation (db/sql/jet_sql.h) rewrites
// into: the VBA functions Jet evaluates as jet_<name> (jet_left, jet_format,
// jet_round...), so SQLite's own functions of the same names keep theirs; the
// operators jet_cat, jet_add, jet_div, jet_mod, jet_intdiv, jet_pow and
// jet_like; the aggregates jet_first, jet_last, jet_stdev, jet_stdevp,
// jet_var, jet_varp; and the text collation. upper() and lower() are replaced
// with versions that fold Cyrillic letters too. Date arguments may be OLE
// dates or texts (ISO or the workstation's order).
void RegisterJetFunctions(sqlite3* db);

// The groups, each in its own file.
void RegisterJetOperators(sqlite3* db);
void RegisterJetDateFunctions(sqlite3* db);
void RegisterJetTextFunctions(sqlite3* db);
void RegisterJetNumberFunctions(sqlite3* db);
void RegisterJetAggregates(sqlite3* db);

}  // namespace vesk::db
