#include "db/driver.h"

#include <algorithm>

#include "db/db_error.h"
#include "db/folder/folder_driver.h"
#include "db/mdb/mdb_driver.h"
#include "db/mdb/mdb_file.h"
#include "db/odbc/odbc_connection_string.h"
#include "db/odbc/odbc_driver.h"
#include "db/sqlite/sqlite_driver.h"
#include "rtl/ansi_string.h"
#include "rtl/settings.h"

namespace vesk::db {
namespace {

bool StartsWithText(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && rtl::SameText(s.substr(0, prefix.size()), prefix);
}

// The code page of DBF files whose language-driver byte names none, from the
// CharSet item of "DBF_MS" (WIN1251 when empty).
rtl::CodePage DbfCharSet(std::string_view charSet) {
  const std::string upper = rtl::UpperCase(rtl::Trim(charSet));
  if (upper.empty() || upper == "WIN1251" || upper == "WINDOWS-1251" || upper == "CP1251" || upper == "ANSI")
    return rtl::CodePage::Windows1251;
  if (upper == "CP866" || upper == "OEM") return rtl::CodePage::Cp866;
  throw DbError(ErrorCategory::Connection,
                "Unknown character set '" + std::string(charSet) + "' for DBF tables (WIN1251 or CP866)");
}

// The character set of text files without a byte-order mark:
// VESK_TEXT_FILES_CHARSET, AUTO by default.
TextCharset TextFilesCharset() {
  const std::string name = rtl::Setting("VESK_TEXT_FILES_CHARSET", "AUTO");
  if (auto charset = TextCharsetFromName(name)) return *charset;
  throw DbError(ErrorCategory::Connection,
                "VESK_TEXT_FILES_CHARSET is '" + name + "'; it should be AUTO, UTF-8 or WIN1251");
}

// The Data Source of a Jet/ACE string as a path here: the Windows workstation
// writes "\" between folders.
std::string LocalPath(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

// Mode=Read (without Write) opens the file read-only, as Jet does.
bool ReadOnlyMode(const ConnectionString& cs) {
  const std::string mode = rtl::UpperCase(cs.Value("Mode"));
  return mode.find("READ") != std::string::npos && mode.find("WRITE") == std::string::npos;
}

}  // namespace

int Driver::Execute(std::string_view sql, std::span<const Variant> params, SqlForm form) {
  std::unique_ptr<Statement> stmt = Prepare(sql, form);
  for (std::size_t i = 0; i < params.size(); ++i) stmt->Bind(static_cast<int>(i) + 1, params[i]);
  return stmt->Execute();
}

std::vector<IndexColumnInfo> Driver::IndexColumns(std::string_view table) {
  throw DbError(ErrorCategory::Statement,
                "The " + Name() + " driver does not report the indexes of table '" + std::string(table) + "'");
}

std::unique_ptr<Driver> OpenDriver(std::string_view text) {
  const ConnectionString cs = ConnectionString::Parse(text);
  const std::string provider = rtl::Trim(cs.Value("Provider"));
  if (provider.empty()) {
    if (cs.Has("Driver") || cs.Has("DSN")) return std::make_unique<OdbcDriver>(std::string(text));
    throw DbError(ErrorCategory::Connection, "The connection string names no provider");
  }

  if (StartsWithText(provider, "Microsoft.Jet.OLEDB") || StartsWithText(provider, "Microsoft.ACE.OLEDB") ||
      rtl::SameText(provider, "SQLite")) {
    const std::string extended = cs.Value("Extended Properties");
    const std::string upper = rtl::UpperCase(extended);
    if (upper.find("DBASE") != std::string::npos)
      return OpenDbfFolder(LocalPath(cs.Value("Data Source")),
                           DbfCharSet(ConnectionString::Parse(extended).Value("CharSet")));
    if (StartsWithText(rtl::Trim(upper), "TEXT"))
      return OpenTextFolder(LocalPath(cs.Value("Data Source")), TextFilesCharset());
    // A real Access file (told by its first bytes, not its name: the
    // embedded database files are often called base.mdb) is read through
    // libmdb, read-only.
    const std::string path = LocalPath(cs.Value("Data Source"));
    if (!path.empty() && mdb::IsAccessFile(path)) return std::make_unique<mdb::MdbDriver>(path);
    // A database password has no counterpart in SQLite files; the file's
    // folder permissions protect it instead.
    SqliteOptions options;
    options.path = path;
    options.readOnly = ReadOnlyMode(cs);
    options.busyTimeoutMs = SqliteBusyTimeoutFromEnvironment();
    return std::make_unique<SqliteDriver>(options);
  }
  if (StartsWithText(provider, "MSDASQL")) {
    const std::string extended = cs.Value("Extended Properties");
    // The workstation reaches DBF folders through the Visual FoxPro ODBC
    // driver; its files are CP866 (KLADR among them).
    if (rtl::UpperCase(extended).find("FOXPRO") != std::string::npos)
      return OpenDbfFolder(LocalPath(ConnectionString::Parse(extended).Value("SourceDB")), rtl::CodePage::Cp866);
  }
  if (auto odbc = OdbcConnectionString(std::string(text), cs)) return std::make_unique<OdbcDriver>(*odbc);
  throw DbError(ErrorCategory::Connection, "Unknown provider '" + provider + "'");
}

}  // namespace vesk::db
