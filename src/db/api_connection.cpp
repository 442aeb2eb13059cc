// Connections of the API object: the connection string of a database kind,
// opening it, the server's database list.

#include "api/Tvesk_api.h"
#include "api/api_call.h"
#include "api/error_codes.h"
#include "api/process_state.h"
#include "db/connection.h"
#include "db/connection_kinds.h"
#include "db/sql/sql_dialect.h"
#include "db/cursor/query.h"

using vesk::api::Guarded;
using vesk::api::GuardedVoid;

AnsiString vesk_api::BuildConnectionString(int& err, AnsiString kind, AnsiString server, AnsiString user,
                                           AnsiString password, AnsiString database) {
  connection_string_.clear();
  err = vesk::api::kUnknownKind;
  db_dialect_ = vesk::db::kDialectNone;
  const auto built = vesk::db::BuildConnection(kind, server, user, password, database);
  if (built.dialect != vesk::db::kDialectNone) {
    connection_string_ = built.connection_string;
    db_dialect_ = built.dialect;
    err = 0;
  }
  Internal_SetLastError("Информация: ConnectionString: \r\n" +
                        vesk::db::MaskedConnectionItems(connection_string_).Text());
  return connection_string_;
}

void vesk_api::dbConnect(int& err) {
  err = 0;
  GuardedVoid(*this, err, [&] {
    if (connection_->Connected()) connection_->Close();
    connection_->SetConnectionString(connection_string_);
    connection_->Open();
    for (const std::string& notice : connection_->driver().Notices()) WriteLogLine(notice);
    auto& process = vesk::api::Process();
    if (!process.advanced_logging_read) {
      int varErr = 0;
      const AnsiString value = ReadVariable(varErr, "_vesk_global_Enable_Adv_Log_", 0, 0, 0, 0, 0, 0);
      process.advanced_logging = value == "1";
      if (varErr == 0) process.advanced_logging_read = true;
    }
  });
}

void vesk_api::dbGetDBList(int& err, TStrings* list) {
  err = vesk::api::kFailed;
  GuardedVoid(*this, err, [&] {
    if (list == nullptr) throw std::invalid_argument("dbGetDBList: no list given");
    list->Clear();
    const vesk::db::SqlDialect& dialect = vesk::db::DialectFor(db_dialect_);
    if (dialect.EmbeddedFile()) {
      list->Add("");
      err = 0;
    } else if (!dialect.DatabaseListSql().empty()) {
      int cursorErr = 0;
      TADOQuery* q = dbGetCursor(cursorErr, std::string(dialect.DatabaseListSql()), 1, 1);
      if (cursorErr != 0) return;
      for (q->First(); !q->Eof(); q->Next()) list->Add(q->FieldByName("name").AsString());
      dbCloseCursor(cursorErr, q);
      err = 0;
    }
  });
}

TADOConnection* vesk_api::dbGetConnection(int& err) {
  err = 0;
  return connection_.get();
}
