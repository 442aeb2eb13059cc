/*
 * Reads the current user's row of the users table and writes an agent answer into it.
 * CurrentUserId reads the host variable, UserColumn queries one column by id, and
 * CurrentUserColumn chains the two. RefreshUsersFromAgent counts the live rows of a personal
 * number, draws a new id when there are none, then appends and updates inside one write
 * transaction.
 */
#include "external/users_table.h"

#include <stdexcept>
#include <string>

#include "api/Tvesk_api.h"
#include "api/error_codes.h"
#include "calc/current_user.h"
#include "db/sql/insert_if_absent.h"
#include "db/sql/sql_dialect.h"
#include "db/bound_statement.h"
#include "external/agent_answer.h"
#include "store/write_transaction.h"

using vesk::api::kOk;

namespace vesk::external {

std::optional<long long> CurrentUserId(vesk_api_001& api) {
  int err = kOk;
  // The trailing zeros are passed unchanged for every extra argument of vrGetVariable.
  const AnsiString text = api.vrGetVariable(err, AnsiString(calc::kCurrentUserVariable), 0, 0, 0, 0, 0, 0);
  // A read error and an empty variable both give id 0, not nullopt, so CurrentUserColumn still
  // runs its query (for id 0).
  if (err != kOk || text.empty()) return 0;
  return calc::ParseDecimalId(text);
}

AnsiString UserColumn(vesk_api_001& api, long long userId, std::string_view column) {
  int err = kOk;
  // The statement is built by concatenation: the column name and the numeric id go in as text. A
  // failed read leaves only `err` set, and `err` is not passed back.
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

// Turns a non-zero code into std::runtime_error whose text is `what`, ": " and the API's last
// message.
void Check(int err, vesk_api& api, const char* what) {
  if (err != kOk) throw std::runtime_error(std::string(what) + ": " + api.LastMessage());
}

}  // namespace

void RefreshUsersFromAgent(vesk_api_008& api, const AnsiString& lnr, const AgentData& agent) {
  const std::string table(kUsersTable);
  constexpr const char* kLive = "deleted=0 and LNR=?";
  int err = kOk;
  // "Live" means not deleted and holding this LNR; the same condition guards the insert and the
  // update below.
  const int live = db::ReadBound<int>(api, err, "select count(*) from " + table + " where " + kLive, {lnr});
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
  // A zero id means either that live rows already existed or that the generator returned 0; in
  // both cases no row is appended.
  if (newId != 0) {
    // Inserts the row unless a live row of the number exists, in one statement.
    db::ExecuteInsertIfAbsent(api, err, table, "id,deleted,LNR", "?,0,?", kLive, {newId, lnr, lnr});
    Check(err, api, "users table append");
  }
  // Runs whether or not a row was just appended, so the appended row gets its name, DWR and
  // department in the same transaction.
  db::ExecuteBound(api, err, "update " + table + " set name=?,DWR=?,department=? where " + kLive,
                   {agent.name, agent.dwr, agent.department, lnr});
  Check(err, api, "users table update");
  transaction.Commit();
}

}  // namespace vesk::external
