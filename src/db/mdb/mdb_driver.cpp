#include "db/mdb/mdb_driver.h"

#include <algorithm>

#include "db/db_error.h"
#include "db/mdb/mdb_copy.h"
#include "db/sqlite/sqlite_driver.h"
#include "rtl/ansi_string.h"

namespace vesk::db::mdb {
namespace {

// The table SQLite says is missing ("no such table: main.T"), "" for another failure.
std::string MissingTable(const DbError& e) {
  static constexpr std::string_view kMarker = "no such table: ";
  const std::string& text = e.engineMessage().empty() ? e.message() : e.engineMessage();
  const std::size_t at = text.find(kMarker);
  if (at == std::string::npos) return {};
  std::string name = text.substr(at + kMarker.size());
  if (name.starts_with("main.")) name.erase(0, 5);
  return name;
}

}  // namespace

MdbDriver::MdbDriver(const std::string& path) : file_(path, Jet3CharsetSetting()) {
  SqliteOptions options;
  options.path = ":memory:";
  memory_ = std::make_unique<SqliteDriver>(options);
}

MdbDriver::~MdbDriver() = default;

bool MdbDriver::Supports(DriverFeature feature) const {
  return feature == DriverFeature::BaseTableMetadata || feature == DriverFeature::Blobs ||
         feature == DriverFeature::PositionalParameters;
}

bool MdbDriver::Load(const std::string& name) {
  const auto same = [&](const std::string& n) { return rtl::SameText(n, name); };
  if (std::any_of(loaded_.begin(), loaded_.end(), same)) return false;
  const std::vector<std::string> tables = file_.TableNames();
  if (auto it = std::find_if(tables.begin(), tables.end(), same); it != tables.end()) {
    const TableDef table = file_.Table(*it);
    std::vector<std::string> notes;
    memory_->BeginTransaction();
    try {
      memory_->Execute(JetCreateTable(table, {}, notes));
      CopyRows(file_, table, *memory_, 1000, {});
      memory_->Commit();
    } catch (...) {
      memory_->Rollback();
      throw;
    }
    loaded_.insert(*it);
    return true;
  }
  // A saved select query reads as the view it describes; the tables it names
  // are copied in when the statement is prepared again.
  for (const SavedQuery& q : file_.Queries())
    if (same(q.name) && q.notSelect.empty()) {
      memory_->Execute("CREATE VIEW " + JetName(q.name) + " AS " + q.sql);
      loaded_.insert(q.name);
      return true;
    }
  return false;
}

std::unique_ptr<Statement> MdbDriver::Prepare(std::string_view sql) {
  for (;;) {
    try {
      std::unique_ptr<Statement> stmt = memory_->Prepare(sql);
      if (stmt->Columns().empty())
        throw DbError(ErrorCategory::Statement,
                      "'" + file_.Path() + "' is an Access file, opened read-only: only SELECT statements run on "
                      "it. Move it into a database with `vesk import-mdb` to change its data");
      return stmt;
    } catch (const DbError& e) {
      const std::string missing = MissingTable(e);
      if (missing.empty() || !Load(missing)) throw;
    }
  }
}

// Reads need no transaction; these keep code that wraps its reads in one working.
void MdbDriver::BeginTransaction() {}
void MdbDriver::Commit() {}
void MdbDriver::Rollback() {}

std::vector<std::string> MdbDriver::TableNames(bool) {
  std::vector<std::string> names = file_.TableNames();
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) { return rtl::CompareText(a, b) < 0; });
  return names;
}

std::vector<IndexColumnInfo> MdbDriver::IndexColumns(std::string_view table) {
  std::vector<IndexColumnInfo> out;
  const TableDef def = file_.Table(std::string(table));
  for (const IndexDef& index : def.indexes)
    for (std::size_t i = 0; i < index.columns.size(); ++i)
      out.push_back({def.name, index.name, static_cast<int>(i) + 1, index.columns[i].column, index.unique, false});
  return out;
}

std::string MdbDriver::QuoteIdentifier(std::string_view name) const { return memory_->QuoteIdentifier(name); }

}  // namespace vesk::db::mdb
