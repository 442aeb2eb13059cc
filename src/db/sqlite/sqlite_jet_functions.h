#pragma once

#include <sqlite3.h>

namespace vesk::db {

// Registers on `db` the Jet (Access) functions the library's statements and
// modules use, so Access-dialect SQL runs on SQLite:
//   Now(), GetDate(), Date(), Time()      local time as OLE dates (REAL)
//   DateAdd(interval, n, date)            yyyy q m y d w ww h n s
//   DateValue(text), TimeValue(text)      in FormatSettings' day-month-year order
//   Chr(n)                                Windows-1251 code n as a character
//   Len, UCase, LCase, Mid, Left, Right   counting characters, not bytes
//   Nz(v[, default]), Val(text), CStr(v), CInt(v), CLng(v), CDbl(v)
// and replaces upper(), lower() and LIKE with versions that fold Cyrillic
// letters too (LIKE ignores letter case as Jet's does, with % and _).
// IIf, Trim, LTrim, RTrim and InStr(text, part) are SQLite's own.
// Date arguments may be OLE dates or texts (ISO or FormatSettings order).
void RegisterJetFunctions(sqlite3* db);

}  // namespace vesk::db
