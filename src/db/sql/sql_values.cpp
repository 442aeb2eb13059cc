// Values prepared for statements assembled as text.

#include "api/Tvesk_api.h"
#include "api/api_call.h"
#include "db/sql/sql_dialect.h"
#include "rtl/ansi_string.h"
#include "rtl/date_time.h"

using vesk::rtl::ReplaceAll;

AnsiString vesk_api_001::Internal_Prepare_SQL_Text(int& err, AnsiString text) {
  return Operation(err, AnsiString(), [&] {
    std::string s = ReplaceAll(text, "'", "''");
    const std::string_view charFunction = vesk::db::DialectFor(db_dialect_).CharFunction();
    if (!charFunction.empty()) {
      const std::string f(charFunction);
      s = ReplaceAll(s, "\n", "'+" + f + "(10)+'");
      s = ReplaceAll(s, "\r", "'+" + f + "(13)+'");
      s = ReplaceAll(s, "`", "'+" + f + "(96)+'");
      s = ReplaceAll(s, "\"", "'+" + f + "(34)+'");
    }
    return s;
  });
}

AnsiString vesk_api_001::Internal_Convert_Date_To_SQL(int& err, AnsiString dateText, bool /*unused*/) {
  return Operation(err, AnsiString("NULL"), [&]() -> AnsiString {
    if (dateText.empty() || dateText == "  .  .    ") return "NULL";
    const auto& fs = vesk::rtl::FormatSettings();
    std::string text = dateText;
    for (char& c : text)
      if (c == '.' || c == '/' || c == '-') c = fs.DateSeparator;
    return vesk::db::DialectFor(db_dialect_).DateTextValue(text, vesk::rtl::StrToDateTime(text));
  });
}
