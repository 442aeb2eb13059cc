#pragma once

#include <string>
#include <string_view>

#include "rtl/string_list.h"

namespace vesk::db {

// Database dialects the kinds map to.
enum Dialect { kDialectNone = 0, kDialectMsSql = 1, kDialectAccess = 2, kDialectDbf = 3, kDialectText = 4,
               kDialectOracle = 5, kDialectPostgres = 6 };

struct BuiltConnection {
  std::string connection_string;  // "" when the kind is unknown
  int dialect = kDialectNone;
};

// The connection string of one of the eight database kinds, exactly as the
// Windows workstation writes it (file paths under the application folder,
// with "/"), or of the ninth, "PostgreSQL", which only Linux workstations
// know: server (a host, host:port or the folder of the server's Unix socket),
// database, user and password. Argument texts are inserted as they are. An
// unknown kind (the names are case-sensitive) gives an empty string and
// dialect 0.
BuiltConnection BuildConnection(std::string_view kind, std::string_view server, std::string_view user,
                                std::string_view password, std::string_view database);

// The items one per line with the values of "Password" and "Jet OLEDB:Database
// Password" replaced by "******" when not empty: the form that may be logged.
TStringList MaskedConnectionItems(std::string_view connectionString);

}  // namespace vesk::db
