#include "db/folder/folder_driver.h"

#include <algorithm>
#include <filesystem>
#include <map>

#include "db/cursor/select_source.h"
#include "db/folder/code_page_table.h"
#include "db/folder/sqlite_csv_vtab.h"
#include "db/folder/sqlite_damaged_vtab.h"
#include "db/folder/sqlite_dbf_vtab.h"
#include "db/sqlite/sqlite_driver.h"
#include "db/folder/sqlite_vtab_arguments.h"
#include "rtl/ansi_string.h"

namespace vesk::db {
namespace {

namespace fs = std::filesystem;

// The SQLite driver of the in-memory database, under the folder's own name;
// it keeps no index schema, and as nothing can be written it offers no
// transactions (callers that wrap writes in one skip it).
class FolderDriver final : public Driver {
 public:
  // `damaged`: the stand-in tables of files that cannot be tables, with why.
  FolderDriver(std::unique_ptr<SqliteDriver> sqlite, std::string name,
               std::vector<std::pair<std::string, std::string>> damaged)
      : sqlite_(std::move(sqlite)), name_(std::move(name)), damaged_(std::move(damaged)) {}

  std::string Name() const override { return name_; }
  bool Supports(DriverFeature feature) const override {
    return feature != DriverFeature::Transactions && sqlite_->Supports(feature);
  }
  std::unique_ptr<Statement> Prepare(std::string_view sql) override {
    try {
      return sqlite_->Prepare(sql);
    } catch (const DbError& e) {
      // A statement on a stand-in fails before it reaches it when it names a
      // column: the damaged file is what the caller needs to hear of.
      for (const auto& [table, message] : damaged_)
        if (CountNameOccurrences(sql, table) > 0)
          throw DbError(ErrorCategory::Statement, message, e.engineMessage(), e.nativeCode());
      throw;
    }
  }
  void BeginTransaction() override { sqlite_->BeginTransaction(); }
  void Commit() override { sqlite_->Commit(); }
  void Rollback() override { sqlite_->Rollback(); }
  std::vector<std::string> TableNames(bool includeSystem) override { return sqlite_->TableNames(includeSystem); }
  std::vector<IndexColumnInfo> IndexColumns(std::string_view) override { return {}; }
  std::string QuoteIdentifier(std::string_view name) const override { return sqlite_->QuoteIdentifier(name); }
  std::string RowIdColumn() const override { return sqlite_->RowIdColumn(); }
  std::int64_t LastInsertId() override { return sqlite_->LastInsertId(); }
  std::vector<std::string> Notices() const override {
    std::vector<std::string> out;
    for (const auto& d : damaged_) out.push_back(d.second);
    return out;
  }

 private:
  std::unique_ptr<SqliteDriver> sqlite_;
  std::string name_;
  std::vector<std::pair<std::string, std::string>> damaged_;
};

// The files of `folder` with one of `extensions` (any letter case), by table
// name. DbError when the folder is missing or two files would give one name.
std::map<std::string, fs::path> FolderTables(const std::string& folder, const std::string& what,
                                             std::initializer_list<const char*> extensions) {
  std::error_code ec;
  if (folder.empty()) throw DbError(ErrorCategory::Connection, "The connection string names no folder of " + what);
  if (!fs::is_directory(folder, ec))
    throw DbError(ErrorCategory::Connection, "The folder of " + what + " '" + folder + "' does not exist",
                  ec ? ec.message() : std::string());
  std::vector<fs::path> files;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& p = it->path();
    std::error_code fileEc;
    if (!it->is_regular_file(fileEc)) continue;
    if (std::any_of(extensions.begin(), extensions.end(),
                    [&](const char* ext) { return rtl::SameText(p.extension().string(), ext); }))
      files.push_back(p);
  }
  if (ec) throw DbError(ErrorCategory::Connection, "Cannot list the folder '" + folder + "'", ec.message());
  std::sort(files.begin(), files.end());
  std::map<std::string, fs::path> tables;  // upper-case name -> file
  for (const fs::path& p : files) {
    const std::string key = rtl::UpperCase(p.stem().string());
    if (auto [it, added] = tables.emplace(key, p); !added)
      throw DbError(ErrorCategory::Connection, "'" + it->second.filename().string() + "' and '" +
                                                   p.filename().string() + "' in '" + folder +
                                                   "' would both be the table " + p.stem().string());
  }
  return tables;
}

std::unique_ptr<Driver> OpenFolder(const std::string& name,
                                   const std::map<std::string, fs::path>& tables, void (*registerModule)(sqlite3*),
                                   const std::string& module, const std::string& options) {
  SqliteOptions memory;
  memory.path = ":memory:";
  auto sqlite = std::make_unique<SqliteDriver>(memory);
  registerModule(sqlite->handle());
  RegisterDamagedModule(sqlite->handle());
  std::vector<std::pair<std::string, std::string>> damaged;
  for (const auto& [key, file] : tables) {
    const std::string table = sqlite->QuoteIdentifier(file.stem().string());
    try {
      sqlite->Execute("CREATE VIRTUAL TABLE " + table + " USING " + module + "(file=" +
                      QuoteVtabArgument(file.string()) + options + ")");
    } catch (const DbError& e) {
      // Why a stand-in: one empty or damaged file must not take the folder's
      // other tables with it; the statements that use this one fail naming it.
      const std::string message = "The file '" + file.string() + "' cannot be read as a table: " +
                                  (e.engineMessage().empty() ? e.what() : e.engineMessage());
      sqlite->Execute("CREATE VIRTUAL TABLE " + table + " USING damaged(message=" + QuoteVtabArgument(message) + ")");
      damaged.emplace_back(file.stem().string(), message);
    }
  }
  // Why: tables created here would live only in memory and vanish with the
  // connection; refusing writes says so instead of losing them.
  sqlite->Execute("PRAGMA query_only = 1");
  return std::make_unique<FolderDriver>(std::move(sqlite), name, std::move(damaged));
}

}  // namespace

std::unique_ptr<Driver> OpenDbfFolder(const std::string& folder, rtl::CodePage fallback) {
  const auto tables = FolderTables(folder, "DBF tables", {".dbf"});
  const std::string options =
      std::string(", charset=") + (fallback == rtl::CodePage::Cp866 ? "'CP866'" : "'WIN1251'");
  return OpenFolder("DBF", tables, RegisterDbfModule, "dbf", options);
}

std::unique_ptr<Driver> OpenTextFolder(const std::string& folder, TextCharset charset) {
  const auto tables = FolderTables(folder, "text files", {".csv", ".txt"});
  const char* name = charset == TextCharset::Utf8 ? "'UTF-8'" : charset == TextCharset::Windows1251 ? "'WIN1251'" : "'AUTO'";
  return OpenFolder("text-file", tables, RegisterCsvModule, "csv", std::string(", charset=") + name);
}

}  // namespace vesk::db
