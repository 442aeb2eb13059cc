#include "db/connection_kinds.h"

#include "db/connection_string.h"
#include "rtl/app_folder.h"

namespace vesk::db {

namespace {

std::string Cat(std::initializer_list<std::string_view> parts) {
  std::string s;
  for (auto p : parts) s += p;
  return s;
}

}  // namespace

BuiltConnection BuildConnection(std::string_view kind, std::string_view server, std::string_view user,
                                std::string_view password, std::string_view database) {
  if (kind == "MS SQL 2005")
    return {Cat({"Provider=SQLOLEDB.1;Password=", password, ";Persist Security Info=True;User ID=", user,
                 ";Data Source=", server, ";Initial Catalog=", database}),
            kDialectMsSql};
  if (kind == "Access" || kind == "Access2") {
    const std::string_view provider = kind == "Access" ? "Microsoft.Jet.OLEDB.4.0" : "Microsoft.ACE.OLEDB.12.0";
    return {Cat({"Provider=", provider, ";Password=\"", password, "\";Jet OLEDB:Database Password=", server,
                 ";Persist Security Info=True;Mode=ReadWrite|Share Deny None;User ID=", user,
                 ";Data Source=", rtl::AppFolder(), "/system/", database}),
            kDialectAccess};
  }
  if (kind == "DBF")
    return {Cat({"Provider=MSDASQL.1;Persist Security Info=False;Extended Properties=\"DSN=Visual FoxPro "
                 "Database;UID=;SourceDB=",
                 database,
                 ";SourceType=DBF;Exclusive=No;BackgroundFetch=Yes;Collate=Machine;Null=Yes;Deleted=Yes;\""}),
            kDialectDbf};
  if (kind == "DBF_MS")
    return {Cat({"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=", database,
                 ";Extended Properties=\"dBASE IV;Collate=Machine;DataCodePage=ANSI;CharSet=",
                 server.empty() ? std::string_view("WIN1251") : server, ";\";User ID=", user,
                 ";Password=", password, ";"}),
            kDialectDbf};
  if (kind == "Text_Files")
    return {Cat({"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=", database, ";Extended Properties=\"Text;\""}),
            kDialectText};
  if (kind == "Oracle" || kind == "Oracle1") {
    const std::string_view provider = kind == "Oracle" ? "MSDAORA.1" : "OraOLEDB.Oracle.1";
    return {Cat({"Provider=", provider, ";Password=", password, ";User ID=", user, ";Data Source=", server,
                 ";Persist Security Info=True"}),
            kDialectOracle};
  }
  if (kind == "PostgreSQL")
    return {Cat({"Provider=PostgreSQL;Password=", password, ";User ID=", user, ";Data Source=", server,
                 ";Initial Catalog=", database}),
            kDialectPostgres};
  return {};
}

TStringList MaskedConnectionItems(std::string_view connectionString) {
  TStringList items;
  for (const auto& item : SplitConnectionItems(connectionString)) items.Add(item);
  for (const char* key : {"Password", "Jet OLEDB:Database Password"})
    if (!items.Values(key).empty()) items.SetValue(key, "******");
  return items;
}

}  // namespace vesk::db
