// The dictionary import: DBF tables of a folder into dictionary tables of the
// module's metadata version or of a global dictionary, with the import
// progress window.

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "api/Tvesk_api.h"
#include "api/api_call.h"
#include "api/error_codes.h"
#include "db/bound_statement.h"
#include "db/connection.h"
#include "db/sql/sql_dialect.h"
#include "db/sql/sql_text.h"
#include "db/sqlite/sqlite_driver.h"
#include "db/write_transaction.h"
#include "rtl/ansi_string.h"
#include "rtl/settings.h"
#include "store/dbf_bulk_copy.h"
#include "store/dbf_import_indexes.h"
#include "store/dbf_import_settings.h"
#include "store/global_dic_registry.h"
#include "ui/progress_window.h"

using vesk::api::kOk;

namespace {


// The import progress window, closed on every way out.
class ImportProgress {
 public:
  ImportProgress() {
    form_.Show();
    vesk::ui::ProcessMessages();
  }
  ~ImportProgress() { form_.Close(); }
  ImportProgress(const ImportProgress&) = delete;
  ImportProgress& operator=(const ImportProgress&) = delete;

  void StartTable(const std::string& table, int number, int count, std::uint64_t rows) {
    form_.Label1().SetCaption("Таблица '" + table + "' (" + std::to_string(number) + " из " + std::to_string(count) +
                              ")");
    form_.ProgressBar1().SetMax(static_cast<int>(rows) - 1);
    form_.ProgressBar1().SetPosition(0);
    vesk::ui::ProcessMessages();
  }
  void Rows(std::uint64_t done) {
    form_.ProgressBar1().SetPosition(static_cast<int>(done) - 1);
    // The end of a table is shown whatever the time since the last pump.
    if (form_.ProgressBar1().Position() >= form_.ProgressBar1().Max()) vesk::ui::RequestPump();
    vesk::ui::ProcessMessages();
  }

 private:
  TImport_DBF_Progres_Form form_;
};

// The auxiliary API object of the DBF folder, connected.
std::unique_ptr<vesk_api_032> OpenDbfApi(const std::string& folder, bool msDriver, vesk::rtl::CodePage codePage,
                                         bool debug, TStringList* log) {
  auto dbf = std::make_unique<vesk_api_032>(0, nullptr, debug, HostCallback(), nullptr, log);
  int err = kOk;
  // "DBF_MS" takes the character set from the server argument; the files'
  // own mark still wins when they carry one.
  dbf->BuildConnectionString(err, msDriver ? "DBF_MS" : "DBF",
                             msDriver ? vesk::store::CodePageName(codePage) : std::string(), msDriver ? "" : "Admin",
                             "", folder);
  if (err == kOk) dbf->dbConnect(err);
  if (err != kOk) throw std::runtime_error("Не удалось открыть папку DBF '" + folder + "': " + dbf->LastMessage());
  return dbf;
}

std::vector<std::string> TablesToImport(vesk_api& dbf, const std::string& table) {
  if (!table.empty()) return {vesk::db::CheckIdentifier(table)};
  int err = kOk;
  TADOConnection* connection = dbf.dbGetConnection(err);
  if (connection == nullptr) throw std::runtime_error(dbf.LastMessage());
  TStringList names;
  connection->GetTableNames(names);
  std::vector<std::string> tables;
  for (int i = 0; i < names.Count(); ++i) tables.push_back(names[i]);
  return tables;
}

void Execute(vesk_api& api, const std::string& statement) {
  int err = kOk;
  api.dbExecuteQuery(err, statement);
  if (err != kOk) throw std::runtime_error(api.LastMessage());
}

}  // namespace

void vesk_api_001::ImportDbfFolder(int& err, const AnsiString& folder, const AnsiString& table,
                                   const AnsiString& prefix, vesk_api& target, int dictionaryId, bool msDriver,
                                   bool bulk) {
  ImportProgress progress;
  const vesk::rtl::CodePage codePage = vesk::store::DbfImportCodePage();
  const auto dbf = OpenDbfApi(folder, msDriver, codePage, debug_mode_, log_list_);
  const std::vector<std::string> tables = TablesToImport(*dbf, table);
  int targetErr = kOk;
  TADOConnection* connection = target.dbGetConnection(targetErr);
  if (connection == nullptr) throw std::runtime_error(target.LastMessage());
  auto* sqlite = bulk && vesk::db::DialectFor(target.DbDialect()).EmbeddedFile()
                     ? dynamic_cast<vesk::db::SqliteDriver*>(&connection->driver())
                     : nullptr;

  bool registered = false;
  for (std::size_t n = 0; n < tables.size(); ++n) {
    const std::string& source = tables[n];
    const std::string name = vesk::db::CheckIdentifier(prefix + source);
    const std::string file = vesk::store::DbfFileOf(folder, source);
    progress.StartTable(source, static_cast<int>(n) + 1, static_cast<int>(tables.size()),
                        vesk::store::DbfRowCount(file, codePage));

    // The structure first: a table of an unsupported column type stops the
    // import before anything is dropped.
    TStringList script;
    const AnsiString unsupported = dbf->Internal_Generate_Create_Table_Script(err, source, &script);
    if (err != kOk || !unsupported.empty())
      throw std::runtime_error(
          "Таблицу '" + source + "' нельзя создать: " +
          (unsupported.empty() ? dbf->LastMessage() : "поле " + unsupported + " неизвестного типа"));

    // Registry texts and the statements below name the table as stored, so
    // the dictionary table-name substitution stays out of them.
    std::string stored = name;
    {
      SubstitutionOff off(*this);
      if (dictionaryId == 0) {
        registered = vesk::store::RegisterModuleDicTable(*this, err, meta_data_id_, name) || registered;
        if (module_id_ > 0 && meta_data_id_ > 0) stored += "_" + std::to_string(meta_data_id_);
      } else {
        vesk::store::RegisterGlobalDicTable(*this, err, dictionaryId, name);
      }
      if (err != kOk) throw std::runtime_error(last_message_);
    }

    SubstitutionOff off(target);
    auto recreate = [&] {
      int dropErr = kOk;
      target.dbExecuteQuery(dropErr,
                            "drop table " + stored);  // missing the first time
      for (int i = 0; i < script.Count(); ++i)
        Execute(target, vesk::rtl::ReplaceAll(script[i], " " + source + " ", " " + stored + " ", true));
    };
    const auto rows = [&](std::uint64_t done) { progress.Rows(done); };
    // The indexes are born and dropped with the table, inside its transaction,
    // so imports running at once never meet a half-made table or index.
    const std::vector<std::string> columnNames = vesk::store::DbfColumnNames(file, codePage);
    const auto createIndexes = [&] {
      const bool embedded = vesk::db::DialectFor(target.DbDialect()).EmbeddedFile();
      for (const std::string& statement : vesk::store::ImportIndexStatements(source, stored, columnNames, embedded))
        Execute(target, statement);
    };
    if (sqlite != nullptr) {
      // One transaction: a failure leaves the table as it was before. The
      // index is built after the rows, in one pass.
      vesk::db::WriteTransaction transaction(*connection);
      recreate();
      vesk::store::CopyDbfBySelect(sqlite->handle(), file, codePage, stored, rows);
      createIndexes();
      transaction.Commit();
    } else {
      // The table is remade and filled in one transaction, under the
      // dialect's lock of its name where it has one: workstations importing
      // the same table at once take turns, and the last one's rows stand
      // alone rather than beside the other's.
      const vesk::db::SqlDialect& dialect = vesk::db::DialectFor(target.DbDialect());
      vesk::db::WriteTransaction transaction(*connection);
      if (const std::string lock = dialect.InsertIfAbsentLock(stored); !lock.empty())
        vesk::db::ExecuteBound(target, lock, {}, vesk::db::SqlForm::Native);
      recreate();
      createIndexes();
      std::string columns, markers;
      for (const std::string& column : columnNames) {
        columns += (columns.empty() ? "" : ",") + dialect.QuoteIdentifier(column);
        markers += markers.empty() ? "?" : ",?";
      }
      vesk::store::CopyDbfByRows(file, codePage, *connection,
                                 "insert into " + stored + " (" + columns + ")values(" + markers + ")", rows);
      transaction.Commit();
    }
  }
  if (registered) ReloadPreloadedMetaData();
}

void vesk_api_001::Internal_Load_Dics_From_DBF(int& err, AnsiString folder, AnsiString table) {
  Operation(err, [&] { ImportDbfFolder(err, folder, table, "", *this, 0, false, false); });
}

void vesk_api_004::Internal_Load_Dics_From_DBF(int& err, AnsiString folder, AnsiString table, AnsiString prefix,
                                               AnsiString dictionary, bool msDriver) {
  Operation(err, [&] {
    if (!prefix.empty()) prefix += "_";
    vesk_api* target = this;
    int dictionaryId = 0;
    if (!dictionary.empty()) {
      SubstitutionOff off(*this);
      bool created = false;
      dictionaryId = vesk::store::RegisterGlobalDic(*this, err, dictionary, "", created);
      if (err != kOk) throw std::runtime_error(last_message_);
      int openErr = kOk;
      if (vesk_api_004* api = OpenGlobalDicApi(openErr, dictionary)) target = api;
    }
    ImportDbfFolder(err, folder, table, prefix, *target, dictionaryId, msDriver,
                    vesk::db::DialectFor(db_dialect_).EmbeddedFile());
  });
}
