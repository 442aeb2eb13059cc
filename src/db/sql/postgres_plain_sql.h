#pragma once

// A statement in the bracketed, Jet-typed form the library writes for every
// server, in PostgreSQL's form, for a PostgreSQL connection whose statements
// are not translated from Jet SQL (see SqlDialect::JetSql):
// - [name] becomes "name" in lower case, and so does a bare name with letters
//   beyond ASCII: PostgreSQL folds bare ASCII names to lower case, so every
//   name lives there in lower case and is found whatever case a statement
//   writes it in, as on Jet;
// - in create and alter table, Jet's column types become PostgreSQL's (bit and
//   yesno smallint 0/-1, image bytea, memo text, datetime timestamp, counter
//   serial, currency numeric(19,4), double double precision, byte smallint,
//   long integer).
// Texts, quoted names and comments pass unchanged.

#include <string>
#include <string_view>

namespace vesk::db {

std::string PostgresPlainSql(std::string_view sql);

}  // namespace vesk::db
