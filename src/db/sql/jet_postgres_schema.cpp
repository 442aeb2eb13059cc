/*
 * Maps the type text PostgreSQL's format_type() gives for a column back to a Jet value type. The
 * library's yesno type and numeric(19,4) are checked before the broader prefixes.
 */
#include "db/sql/jet_postgres_schema.h"

#include <array>

namespace vesk::db::jet {

ValueType TypeOfPostgresColumn(std::string_view formatted) {
  if (formatted == "vesk_jet.yesno" || formatted == "yesno") return ValueType::YesNo;
  if (formatted == "numeric(19,4)") return ValueType::Currency;
  if (formatted.starts_with("timestamp") || formatted == "date" || formatted.starts_with("time"))
    return ValueType::Date;
  // The "character" prefix takes both "character(10)" and "character varying(50)".
  if (formatted.starts_with("character") || formatted == "text") return ValueType::Text;
  if (formatted == "bytea") return ValueType::Binary;
  // This loop runs only after the Currency test, so numeric(19,4) never falls under the "numeric"
  // prefix as a plain Number.
  static constexpr std::array<std::string_view, 6> kNumbers{"smallint", "integer", "bigint",
                                                            "real",     "double precision", "numeric"};
  for (std::string_view n : kNumbers)
    if (formatted.starts_with(n)) return ValueType::Number;
  return ValueType::Unknown;
}

}  // namespace vesk::db::jet
