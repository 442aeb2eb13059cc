#pragma once

// The ODBC connection string behind an OLE DB one. The workstation's strings
// name OLE DB providers; here the provider picks an ODBC driver, which is a
// site setting:
//   SQLOLEDB, SQLNCLI, MSOLEDBSQL   VESK_ODBC_DRIVER_MSSQL  (default "FreeTDS")
//   MSDAORA, OraOLEDB               VESK_ODBC_DRIVER_ORACLE (default "Oracle")
//   PostgreSQL                      VESK_ODBC_DRIVER_POSTGRESQL (default
//                                   "PostgreSQL Unicode"); Data Source is a host,
//                                   host:port or a socket folder (starts with /)
//   MSDASQL                         the ODBC string in its Extended Properties
// A string that is already an ODBC one (it has Driver= or DSN= and no
// Provider=) passes through unchanged.

#include <optional>
#include <string>

#include "db/connection_string.h"

namespace vesk::db {

// The ODBC connection string for `cs`; nullopt when `cs` is not served by ODBC.
std::optional<std::string> OdbcConnectionString(const std::string& text, const ConnectionString& cs);

// `value` as an ODBC attribute value: as it is when plain, else in braces with
// '}' doubled, so a ';' in a password cannot start another attribute.
std::string OdbcAttributeValue(std::string_view value);

// Whether the ODBC string has the attribute `key` (letter case ignored).
bool HasOdbcAttribute(std::string_view odbc, std::string_view key);

// The ODBC string with the values of PWD and Password replaced by "******",
// for messages.
std::string MaskedOdbcConnectionString(const std::string& odbc);

}  // namespace vesk::db
