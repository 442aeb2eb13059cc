#include "external/users_table.h"

#include <stdexcept>
#include <string>

#include "api/Tvesk_api.h"
#include "calc/current_user.h"
#include "db/sql/sql_dialect.h"
#include "db/sql/sql_text.h"
#include "external/agent_answer.h"
#include "store/write_transaction.h"

namespace vesk::external {

using db::QuoteText;

std::optional<long long> CurrentUserId(vesk_api_001& api) {
  int err = 0;
  const AnsiString text = api.vrGetVariable(err, AnsiString(calc::kCurrentUserVariable), 0, 0, 0, 0, 0, 0);
  if (err != 0 || text.empty()) return 0;
  return calc::ParseDecimalId(text);
}

AnsiString UserColumn(vesk_api_001& api, long long userId, std::string_view column) {
  int err = 0;
  return api.dbGetStringFromQuery(err,
                                  "select " + std::string(column) + " from " + std::string(kUsersTable) +
                                      " where [id]=" + std::to_string(userId),
                                  0);
}

AnsiString CurrentUserColumn(vesk_api_001& api, std::string_view column) {
  const auto id = CurrentUserId(api);
  return id ? UserColumn(api, *id, column) : AnsiString();
}

namespace {

void Check(int err, vesk_api& api, const char* what) {
  if (err != 0) throw std::runtime_error(std::string(what) + ": " + api.LastMessage());
}

}  // namespace

void RefreshUsersFromAgent(vesk_api_008& api, const AnsiString& lnr, const AgentData& agent) {
  const std::string table(kUsersTable);
  const std::string quotedLnr = QuoteText(lnr);
  const std::string where = " where deleted=0 and LNR=" + quotedLnr;
  int err = 0;
  const int live = api.dbGetIntFromQuery(err, "select count(*) from " + table + where, 0);
  Check(err, api, "users table");
  // Ids are drawn before the transaction begins (see WriteTransaction).
  int newId = 0;
  if (live == 0) {
    newId = api.dbGenerateUniqueId(err, table, "id");
    Check(err, api, "users table id");
  }
  TADOConnection* connection = api.dbGetConnection(err);
  Check(err, api, "users table connection");
  store::WriteTransaction transaction(*connection);
  if (newId != 0) {
    // Inserts the row unless a live row of the number exists, in one statement.
    api.dbExecuteQuery(err, db::DialectFor(api.DbDialect())
                                .InsertIfAbsent(table, "id,deleted,LNR", std::to_string(newId) + ",0," + quotedLnr,
                                                "deleted=0 and LNR=" + quotedLnr));
    Check(err, api, "users table append");
  }
  api.dbExecuteQuery(err, "update " + table + " set name=" + QuoteText(agent.name) + ",DWR=" + QuoteText(agent.dwr) +
                              ",department=" + QuoteText(agent.department) + where);
  Check(err, api, "users table update");
  transaction.Commit();
}

}  // namespace vesk::external
