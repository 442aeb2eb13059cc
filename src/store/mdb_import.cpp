#include "store/mdb_import.h"

#include <algorithm>
#include <cstdint>

#include "db/connection.h"
#include "db/db_error.h"
#include "db/mdb/mdb_copy.h"
#include "db/write_transaction.h"
#include "rtl/ansi_string.h"
#include "ui/progress_window.h"

namespace vesk::store {
namespace {

using db::mdb::JetName;

bool Contains(const std::vector<std::string>& names, const std::string& name) {
  return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return rtl::SameText(n, name); });
}

// The progress window of the import, closed on every way out.
class ImportProgress {
 public:
  ImportProgress() { form_.SetCaption("Прогресс"); }
  ~ImportProgress() { form_.Close(); }
  ImportProgress(const ImportProgress&) = delete;
  ImportProgress& operator=(const ImportProgress&) = delete;

  void Table(std::size_t i, std::size_t n, const std::string& name, std::int64_t rows) {
    form_.Label1().SetCaption("Table " + std::to_string(i) + " of " + std::to_string(n) + ": " + name);
    form_.ProgressBar1().SetMin(0);
    form_.ProgressBar1().SetMax(static_cast<int>(std::min<std::int64_t>(rows, INT32_MAX)) - 1);
    form_.ProgressBar1().SetPosition(0);
    if (rows > 0) form_.Show();
    else form_.Hide();
    ui::ProcessMessages();
  }
  void Rows(std::int64_t done) {
    if (done <= 0) return;
    form_.ProgressBar1().SetPosition(static_cast<int>(std::min<std::int64_t>(done, INT32_MAX)) - 1);
    ui::ProcessMessages();
  }

 private:
  TImport_DBF_Progres_Form form_;
};

// Makes the saved select queries views, each through the target's own
// statements (the Jet translator on the embedded database). A query may
// read another, so the ones that fail are tried again while any succeeds.
void ImportQueries(const db::mdb::MdbFile& file, TADOConnection& target, const MdbImportOptions& options,
                   MdbImportResult& result) {
  TStringList existing;
  target.GetTableNames(existing);
  std::vector<db::mdb::SavedQuery> pending;
  for (db::mdb::SavedQuery& q : file.Queries()) {
    if (!q.notSelect.empty()) {
      result.listed.push_back({"query " + q.name, q.notSelect + ", which a view cannot hold"});
      continue;
    }
    if (existing.IndexOf(q.name) >= 0 && !options.replace) {
      result.listed.push_back({"query " + q.name, "a table or view of that name exists in the target"});
      continue;
    }
    pending.push_back(std::move(q));
  }
  std::vector<std::string> reasons(pending.size());
  for (bool progress = true; progress && !pending.empty();) {
    progress = false;
    std::vector<db::mdb::SavedQuery> failed;
    std::vector<std::string> failedReasons;
    for (db::mdb::SavedQuery& q : pending) {
      try {
        db::WriteTransaction tx(target);
        if (existing.IndexOf(q.name) >= 0) target.Execute("DROP VIEW " + JetName(q.name));
        target.Execute("CREATE VIEW " + JetName(q.name) + " AS " + q.sql);
        // A view is checked when it is read, not when it is made.
        target.driver().Prepare("SELECT * FROM " + JetName(q.name))->Columns();
        tx.Commit();
        result.views.push_back(q.name);
        progress = true;
      } catch (const db::DbError& e) {
        failed.push_back(std::move(q));
        failedReasons.push_back(e.what());
      }
    }
    pending = std::move(failed);
    reasons = std::move(failedReasons);
  }
  for (std::size_t i = 0; i < pending.size(); ++i)
    result.listed.push_back({"query " + pending[i].name, "does not translate: " + reasons[i]});
}

}  // namespace

MdbImportResult ImportMdb(const db::mdb::MdbFile& file, TADOConnection& target, const MdbImportOptions& options) {
  const std::vector<std::string> inFile = file.TableNames();
  std::vector<std::string> names;
  if (options.tables.empty()) {
    names = inFile;
  } else {
    for (const std::string& t : options.tables) {
      auto it = std::find_if(inFile.begin(), inFile.end(), [&](const std::string& n) { return rtl::SameText(n, t); });
      if (it == inFile.end()) throw MdbNoSuchTable("'" + file.Path() + "' has no table " + t);
      if (!Contains(names, *it)) names.push_back(*it);
    }
  }
  TStringList existingList;
  target.GetTableNames(existingList);
  std::vector<std::string> existing;
  for (int i = 0; i < existingList.Count(); ++i) existing.push_back(existingList[i]);
  if (!options.replace)
    for (const std::string& t : names)
      if (Contains(existing, t)) throw MdbTargetTableExists(t);

  MdbImportResult result;
  std::vector<db::mdb::Relationship> relationships = file.Relationships();
  ImportProgress progress;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const db::mdb::TableDef table = file.Table(names[i]);
    // Foreign keys go into the table's definition (SQLite adds none later);
    // they name tables of this import or of the target.
    std::vector<db::mdb::Relationship> references;
    for (const db::mdb::Relationship& r : relationships) {
      if (r.table != table.name) continue;
      if (Contains(names, r.referenced) || Contains(existing, r.referenced)) {
        references.push_back(r);
        result.foreignKeys.push_back(r.name);
      } else {
        result.listed.push_back({"relationship " + r.name, "its table " + r.referenced + " was not imported"});
      }
    }
    std::vector<std::string> notes;
    const std::string create = db::mdb::JetCreateTable(table, references, notes);
    for (const std::string& n : notes) result.listed.push_back({"table " + table.name, n});

    progress.Table(i + 1, names.size(), table.name, table.rowCount);
    db::WriteTransaction tx(target);
    if (Contains(existing, table.name)) target.Execute("DROP TABLE " + JetName(table.name));
    target.Execute(create);
    for (const std::string& index : db::mdb::JetCreateIndexes(table)) target.Execute(index);
    const db::mdb::RowChecksum source = db::mdb::CopyRows(file, table, target.driver(), options.batchRows,
                                                          [&](std::int64_t rows) { progress.Rows(rows); });
    const db::mdb::RowChecksum written = db::mdb::TargetChecksum(table, target.driver());
    tx.Commit();
    result.tables.push_back({table.name, source.Rows(), written.Rows(),
                             source.Rows() == written.Rows() && source.Value() == written.Value()});
  }
  ImportQueries(file, target, options, result);
  return result;
}

}  // namespace vesk::store
