#include "schema/script_literals.h"

#include "db/sql/sql_dialect.h"

namespace vesk::schema {

void AppendDateLiteral(std::string& out, TDateTime value, int dialect) {
  db::DialectFor(dialect).AppendDateLiteral(out, value);
}

}  // namespace vesk::schema
