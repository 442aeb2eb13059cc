// Arbitrary bytes as a Jet SQL statement, through the translator's public
// entry point (lexer, parser and SQLite printer). DbError is the only allowed
// failure; a translation must be stable: translating the same text twice
// gives the same SQLite text.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "db/db_error.h"
#include "db/sql/jet_sql.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view sql(reinterpret_cast<const char*>(data), size);
  std::string first;
  try {
    first = vesk::db::TranslateJetSql(sql);
  } catch (const vesk::db::DbError&) {
    return 0;
  }
  if (vesk::db::TranslateJetSql(sql) != first) std::abort();
  return 0;
}
