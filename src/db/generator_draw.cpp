// The two forms of drawing a generator number, and the healing of a generator
// that has more than one row.

#include "db/generator_draw.h"
#include "db/sql/sql_dialect.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "db/bound_statement.h"
#include "db/connection.h"
#include "db/connection_kinds.h"
#include "db/cursor/query.h"
#include "db/write_transaction.h"
#include "rtl/settings.h"
#include "api/error_codes.h"

using vesk::api::kFailed;
using vesk::api::kOk;

namespace vesk::db {

namespace {

using Clock = std::chrono::steady_clock;

struct GeneratorRow {
  std::int64_t step = 1;
  std::int64_t start = 1;
  std::int64_t current = 0;
  bool busy = false;
  bool stale = false;  // read only where the caller asks for the stale rule
  std::optional<TDateTime> flagDate;
};

// A statement with bound values, rewritten on its way as every statement of
// the API object is. Returns the rows it changed.
// Every row of the generator; `staleRule`, when given, is an SQL condition
// that is true while the row's flag is stale.
std::vector<GeneratorRow> ReadRows(vesk_api& api, const AnsiString& name, const std::string& staleRule = {}) {
  int err = kOk;
  TADOQuery q(api.dbGetConnection(err));
  q.SetLockType(TLockType::ltReadOnly);
  q.SetSQLText(api.dbReplaseSpravochnikTablesInString(
      "select Step,Start,Current_val,gen_busy,last_gen_date" + (staleRule.empty() ? "" : "," + staleRule) +
      " from _Vesk_Generators_ where Table_name=?"));
  q.Parameters() = {Variant(name)};
  q.Open();
  std::vector<GeneratorRow> rows;
  for (; !q.Eof(); q.Next()) {
    GeneratorRow& r = rows.emplace_back();
    r.step = q.Fields(0).AsLargeInt();
    r.start = q.Fields(1).AsLargeInt();
    // A counter that was never written means nothing was handed out yet.
    r.current = q.Fields(2).IsNull() ? r.start - r.step : q.Fields(2).AsLargeInt();
    r.busy = !q.Fields(3).IsNull() && q.Fields(3).AsBoolean();
    if (!q.Fields(4).IsNull()) r.flagDate = q.Fields(4).AsDateTime();
    if (!staleRule.empty()) r.stale = !q.Fields(5).IsNull() && q.Fields(5).AsBoolean();
  }
  return rows;
}

// Why: Windows workstations acquire a generator with an update that must
// change exactly one row, so a generator with two rows (left by a race of
// older clients) is dead for all of them. One row is kept, with the highest
// counter, so no number is handed out twice; the flag is cleared, since a flag
// on duplicated rows belongs to nobody (no acquisition could succeed on them).
// Runs inside the caller's transaction; when a workstation changes the rows
// meanwhile, the delete misses one of them and the healing fails as a whole.
GeneratorRow Heal(vesk_api& api, const AnsiString& name, const std::vector<GeneratorRow>& rows) {
  GeneratorRow keep =
      *std::max_element(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.current < b.current; });
  const int deleted = ExecuteBound(
      api, "delete from _Vesk_Generators_ where Table_name=? and (Current_val<=? or Current_val is null)",
      {Variant(name), Variant(keep.current)});
  if (deleted != static_cast<int>(rows.size()))
    throw std::runtime_error("dbGenerateId: строки генератора " + name + " изменились во время исправления");
  ExecuteBound(api, "insert into _Vesk_Generators_ (Table_name,Start,Step,Current_val,gen_busy)values(?,?,?,?,0)",
          {Variant(name), Variant(keep.start), Variant(keep.step), Variant(keep.current)});
  api.Internal_SetLastError("Информация: генератор " + name + " был записан в " + std::to_string(rows.size()) +
                            " строках; оставлена одна, Current_val=" + std::to_string(keep.current));
  keep.busy = false;
  keep.flagDate.reset();
  return keep;
}

int NextNumber(const AnsiString& name, const GeneratorRow& row) {
  const std::int64_t id = row.current + row.step;
  // Why: a number cut to int would repeat numbers handed out long ago.
  if (id < INT_MIN || id > INT_MAX)
    throw std::runtime_error("dbGenerateId: генератор " + name + " исчерпан (" + std::to_string(id) + ")");
  return static_cast<int>(id);
}

void ReportBusy(vesk_api& api, int& err, const AnsiString& name, std::chrono::milliseconds limit) {
  api.Internal_SetLastError("dbGenerateId: генератор " + name + " занят дольше " +
                            std::to_string(limit.count() / 1000) + " с");
  err = kFailed;
}

// Step 7 of the protocol: after releasing, wait while the flag still reads
// set. A failed read ends the wait, and so does the limit: another holder may
// keep the flag, and the number drawn stands either way.
void WaitForRelease(vesk_api& api, const AnsiString& name, std::chrono::milliseconds limit) {
  const auto started = Clock::now();
  for (;;) {
    int err = kOk;
    const bool busy = ReadBound<bool>(api, err, "select gen_busy from _Vesk_Generators_ where [Table_name]=?", {name});
    if (err != kOk || !busy || Clock::now() - started > limit) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace

int GeneratorStaleSeconds() {
  return static_cast<int>(std::clamp<std::int64_t>(rtl::SettingInt("VESK_GENERATOR_STALE_S", 33), 1, 3600));
}

std::chrono::milliseconds GeneratorWaitLimit() {
  return std::chrono::milliseconds(rtl::SettingInt("VESK_GENERATOR_WAIT_MS", 120000));
}

int DrawInWriteTransaction(vesk_api& api, int& err, const AnsiString& name, bool* created) {
  err = kOk;
  if (created != nullptr) *created = false;
  int connectionErr = kOk;
  TADOConnection& connection = *api.dbGetConnection(connectionErr);
  // The workstation's clock: on the embedded database every workstation
  // evaluates Now() itself.
  const std::string staleRule =
      "DateAdd('s'," + std::to_string(GeneratorStaleSeconds()) + ",last_gen_date)<Now()";
  const auto limit = GeneratorWaitLimit();
  const auto started = Clock::now();
  for (;;) {
    {
      WriteTransaction transaction(connection);
      const std::vector<GeneratorRow> rows = ReadRows(api, name, staleRule);
      GeneratorRow row;  // a new generator: start 1, step 1, nothing handed out
      if (rows.empty())
        ExecuteBound(api, "insert into _Vesk_Generators_ (Table_name,Start,Step,Current_val,gen_busy)values(?,1,1,0,0)",
                {Variant(name)});
      else if (rows.size() > 1)
        row = Heal(api, name, rows);
      else
        row = rows.front();
      if (!row.busy || row.stale) {
        const int id = NextNumber(name, row);
        // Clears a stale flag taken over from a holder that died; a free
        // flag stays free.
        ExecuteBound(api, "update _Vesk_Generators_ set Current_val=?,gen_busy=0 where Table_name=?",
                {Variant(id), Variant(name)});
        transaction.Commit();
        if (created != nullptr) *created = rows.empty();
        return id;
      }
    }  // rolled back: the flag's holder needs the write lock to finish
    if (Clock::now() - started > limit) {
      ReportBusy(api, err, name, limit);
      return 0;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

int DrawUnderFlag(vesk_api& api, int& err, const AnsiString& name) {
  err = kOk;
  const std::string stale = std::to_string(GeneratorStaleSeconds());
  // The server's clock: GetDate() and Now() are evaluated by the server.
  const SqlDialect& dialect = DialectFor(api.DbDialect());
  const std::string now(dialect.CurrentDateTime());
  const std::string acquire = "update _Vesk_Generators_ set gen_busy=1,last_gen_date=" + now +
                              " where (gen_busy=0 or " + dialect.AddSeconds(stale, "last_gen_date") + "<" + now +
                              " ) and Table_name=?";
  // The holder recognises its flag by the date it read back, give or take a
  // moment (a server may round the dates it stores); a takeover writes a date
  // at least the stale limit later.
  const double tolerance = std::min(1.0, GeneratorStaleSeconds() / 2.0) / 86400.0;
  const std::string held =
      " where Table_name=? and gen_busy=1 and Current_val=? and last_gen_date>? and last_gen_date<?";
  int connectionErr = kOk;
  TADOConnection& connection = *api.dbGetConnection(connectionErr);
  const auto limit = GeneratorWaitLimit();
  const auto started = Clock::now();
  // Tried at once; the 10 ms pause comes only before a retry.
  for (;;) {
    const int acquired = ExecuteBound(api, err, acquire, {name});
    if (err != kOk) return 0;
    if (acquired > 1) {
      WriteTransaction transaction(connection);
      const std::vector<GeneratorRow> rows = ReadRows(api, name);
      if (rows.size() > 1) Heal(api, name, rows);
      transaction.Commit();
      continue;
    }
    if (acquired == 1) {
      const std::vector<GeneratorRow> rows = ReadRows(api, name);
      if (rows.size() == 1 && rows[0].busy && rows[0].flagDate) {
        const GeneratorRow& row = rows[0];
        const int id = NextNumber(name, row);
        const Variant after(TDateTime(row.flagDate->Value() - tolerance));
        const Variant before(TDateTime(row.flagDate->Value() + tolerance));
        if (ExecuteBound(api, "update _Vesk_Generators_ set Current_val=?" + held,
                    {Variant(id), Variant(name), Variant(row.current), after, before}) == 1) {
          if (ExecuteBound(api, "update _Vesk_Generators_ set gen_busy=0" + held,
                      {Variant(name), Variant(id), after, before}) == 1)
            WaitForRelease(api, name, limit);
          return id;
        }
      }
      api.Internal_SetLastError("Информация: dbGenerateId: генератор " + name +
                                " перехвачен другим держателем, номер берётся заново");
    }
    if (Clock::now() - started > limit) {
      ReportBusy(api, err, name, limit);
      return 0;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

std::optional<int> DrawWithRowLock(vesk_api& api, const AnsiString& name) {
  int err = kOk;
  TADOQuery q(api.dbGetConnection(err));
  q.SetLockType(TLockType::ltReadOnly);
  // RETURNING is PostgreSQL's (the dialect that draws this way).
  q.SetSqlForm(SqlForm::Native);
  q.SetSQLText(api.dbReplaseSpravochnikTablesInString(
      "update _Vesk_Generators_ set Current_val=coalesce(Current_val,Start-Step)+Step,gen_busy=0 "
      "where Table_name=? returning Current_val"));
  q.Parameters() = {Variant(name)};
  q.Open();
  if (q.RecordCount() == 0) return std::nullopt;
  if (q.RecordCount() > 1)
    throw std::runtime_error("dbGenerateId: генератор " + name + " записан в " + std::to_string(q.RecordCount()) +
                             " строках");
  const std::int64_t id = q.Fields(0).AsLargeInt();
  if (id < INT_MIN || id > INT_MAX)
    throw std::runtime_error("dbGenerateId: генератор " + name + " исчерпан (" + std::to_string(id) + ")");
  return static_cast<int>(id);
}

}  // namespace vesk::db
