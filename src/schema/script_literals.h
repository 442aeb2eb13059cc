#pragma once

// Values as literals of the generated insert scripts. A script is how a table
// travels to another database, so every literal must read back there as the
// same value whatever that database's settings.

#include <string>

#include "db/sql/sql_text.h"
#include "rtl/date_time.h"

namespace vesk::schema {

using db::AppendFloatLiteral;

// SqlDialect::AppendDateLiteral of the dialect code `dialect`: a date-time
// literal the target reads as the same instant independent of its date settings:
//   MS SQL:  'yyyy-mm-ddThh:nn:ss.zzz' (ISO 8601, independent of DATEFORMAT)
//   Oracle:  TO_TIMESTAMP('yyyy-mm-dd hh:nn:ss.zzz','YYYY-MM-DD HH24:MI:SS.FF3')
//   others:  the OLE date number itself (how the embedded database stores
//            date-times), as AppendFloatLiteral writes it.
void AppendDateLiteral(std::string& out, TDateTime value, int dialect);

}  // namespace vesk::schema
