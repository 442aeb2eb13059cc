// Connections of the API object: the connection string of a database kind,
// opening it, the server's database list.

#include "api/Tvesk_api.h"
#include "api/api_call.h"
#include "api/error_codes.h"
#include "api/process_state.h"
#include "api/scoped_cursor.h"
#include "db/connection.h"
#include "db/connection_kinds.h"
#include "db/sql/sql_dialect.h"
#include "db/cursor/query.h"

using vesk::api::kFailed;
using vesk::api::kOk;

AnsiString vesk_api::BuildConnectionString(int& err, AnsiString kind, AnsiString server, AnsiString user,
                                           AnsiString password, AnsiString database) {
  return Operation(err, AnsiString(), [&] {
    connection_string_.clear();
    db_dialect_ = vesk::db::kDialectNone;
    const auto built = vesk::db::BuildConnection(kind, server, user, password, database);
    if (built.dialect != vesk::db::kDialectNone) {
      connection_string_ = built.connection_string;
      db_dialect_ = built.dialect;
    } else {
      err = vesk::api::kUnknownKind;
    }
    Internal_SetLastError("Информация: ConnectionString: \r\n" +
                          vesk::db::MaskedConnectionItems(connection_string_).Text());
    return connection_string_;
  });
}

void vesk_api::dbConnect(int& err) {
  Operation(err, [&] {
    if (connection_->Connected()) connection_->Close();
    connection_->SetConnectionString(connection_string_);
    connection_->Open();
    for (const std::string& notice : connection_->driver().Notices()) WriteLogLine(notice);
    auto& process = vesk::api::Process();
    if (!process.advanced_logging_read) {
      int varErr = kOk;
      const AnsiString value = ReadVariable(varErr, "_vesk_global_Enable_Adv_Log_", 0, 0, 0, 0, 0, 0);
      process.advanced_logging = value == "1";
      if (varErr == kOk) process.advanced_logging_read = true;
    }
  });
}

void vesk_api::dbGetDBList(int& err, TStrings* list) {
  Operation(err, [&] {
    if (list == nullptr) throw std::invalid_argument("dbGetDBList: no list given");
    list->Clear();
    const vesk::db::SqlDialect& dialect = vesk::db::DialectFor(db_dialect_);
    if (dialect.EmbeddedFile()) {
      list->Add("");
      return;
    }
    if (dialect.DatabaseListSql().empty()) {
      err = kFailed;  // a kind with no list
      return;
    }
    vesk::api::ScopedCursor q(*this, dbGetCursor(err, std::string(dialect.DatabaseListSql()), 1, 0));
    if (err != kOk) return;
    q->SetSqlForm(vesk::db::SqlForm::Native);  // the server's catalog, in its SQL
    q->Open();
    for (q->First(); !q->Eof(); q->Next()) list->Add(q->FieldByName("name").AsString());
  });
}

TADOConnection* vesk_api::dbGetConnection(int& err) {
  err = kOk;
  return connection_.get();
}
