#include "schema/script_literals.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "db/connection_kinds.h"

namespace vesk::schema {

void AppendFloatLiteral(std::string& out, double value) {
  if (!std::isfinite(value))
    throw rtl::ConvertError("Значение " + std::to_string(value) + " не может быть записано в скрипт");
  char buf[400];  // "%f" of the largest double has 309 digits before the point
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 6);
  double back = 0;
  std::from_chars(buf, res.ptr, back);
  if (back != value) res = std::to_chars(buf, buf + sizeof buf, value);  // shortest exact form
  out.append(buf, res.ptr);
}

void AppendDateLiteral(std::string& out, TDateTime value, int dialect) {
  if (dialect != db::kDialectMsSql && dialect != db::kDialectOracle) {
    AppendFloatLiteral(out, value.Value());
    return;
  }
  const rtl::DateParts d = rtl::DecodeDate(value);
  const rtl::TimeParts t = rtl::DecodeTime(value);
  char buf[96];
  const int n = dialect == db::kDialectMsSql
                    ? std::snprintf(buf, sizeof buf, "'%04d-%02d-%02dT%02d:%02d:%02d.%03d'", d.year, d.month,
                                    d.day, t.hour, t.minute, t.second, t.msec)
                    : std::snprintf(buf, sizeof buf,
                                    "TO_TIMESTAMP('%04d-%02d-%02d %02d:%02d:%02d.%03d','YYYY-MM-DD HH24:MI:SS.FF3')",
                                    d.year, d.month, d.day, t.hour, t.minute, t.second, t.msec);
  out.append(buf, static_cast<std::size_t>(n));
}

}  // namespace vesk::schema
