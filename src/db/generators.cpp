// Generators: named counters in _Vesk_Generators_. Numbers are unique across
// workstations through a busy flag in the generator's own row, set by a
// conditional update that exactly one acquirer can win; a flag older than 33
// seconds (server time) is stale and may be taken over.

#include <sys/random.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "api/Tvesk_api.h"
#include "api/api_call.h"
#include "db/connection_kinds.h"
#include "db/cursor/query.h"
#include "db/sql/sql_text.h"
#include "rtl/settings.h"
#include "schema/internal_tables.h"

using vesk::db::QuoteText;

namespace {

using Clock = std::chrono::steady_clock;

// Why a bound: the flag may be held by a workstation that keeps renewing it,
// or the statement may never affect a row; a caller must not wait forever. The
// default is well above the 33-second stale rule, so a dead holder is always
// taken over before it.
std::chrono::milliseconds GeneratorWaitLimit() {
  return std::chrono::milliseconds(vesk::rtl::SettingInt("VESK_GENERATOR_WAIT_MS", 120000));
}

}  // namespace

void vesk_api::dbCreateGenerator(int& err, AnsiString name, long start, long step) {
  SubstitutionOff off(*this);
  err = 0;
  vesk::api::GuardedVoid(*this, err, [&] {
    if (!EnsureTable(vesk::schema::kGeneratorsProbe, std::string(vesk::schema::kGeneratorsCreate), false)) {
      err = 255;
      return;
    }
    const std::string where = " where Table_name=" + QuoteText(name);
    TADOQuery* q = dbGetCursor(err, "select * from _Vesk_Generators_" + where, 1, 1);
    if (err != 0) return;
    const bool exists = !q->IsEmpty();
    dbCloseCursor(err, q);
    if (exists) {
      err = 2;
      return;
    }
    dbExecuteQuery(err, "insert into _Vesk_Generators_ (Table_name,Start,Step,Current_val,gen_busy)values(" +
                            QuoteText(name) + "," + std::to_string(start) + "," + std::to_string(step) + "," +
                            std::to_string(start - step) + ",0)");
  });
}

int vesk_api::dbGenerateId(int& err, AnsiString name) {
  SubstitutionOff off(*this);
  err = 0;
  return vesk::api::Guarded(*this, err, 0, [&]() -> int {
    dbCreateGenerator(err, name, 1, 1);
    if (err != 0 && err != 2) return 0;
    err = 0;

    const std::string quoted = QuoteText(name);
    const std::string acquire =
        db_dialect_ == vesk::db::kDialectAccess
            ? "update _Vesk_Generators_ set gen_busy=1,last_gen_date=Now() where (gen_busy=0 or "
              "DateAdd('s',33,last_gen_date)<Now() ) and Table_name=" + quoted
            : "update _Vesk_Generators_ set gen_busy=1,last_gen_date=GetDate() where (gen_busy=0 or "
              "DateAdd(s,33,last_gen_date)<GetDate() ) and Table_name=" + quoted;
    const auto limit = GeneratorWaitLimit();
    const auto started = Clock::now();
    // Tried at once; the 10 ms pause comes only before a retry.
    for (;;) {
      const int rows = dbExecuteQuery(err, acquire);
      if (err != 0) return 0;
      if (rows == 1) break;
      if (Clock::now() - started > limit) {
        Internal_SetLastError("dbGenerateId: генератор " + name + " занят дольше " +
                              std::to_string(limit.count() / 1000) + " с");
        err = 255;
        return 0;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    const int id = dbGetIntFromQuery(err, "select current_val+step from _Vesk_Generators_ where Table_name=" + quoted, 0);
    if (err == 0)
      dbExecuteQuery(err, "update _Vesk_Generators_ set current_val=" + std::to_string(id) + " where Table_name=" + quoted);
    const int stored = err;
    // The flag is released even when reading or storing failed, so the
    // generator is not blocked for 33 seconds.
    int releaseErr = 0;
    dbExecuteQuery(releaseErr, "update _Vesk_Generators_ set gen_busy=0 where Table_name=" + quoted);
    if (stored != 0) {
      err = stored;
      return 0;
    }
    if (releaseErr != 0) {
      err = releaseErr;
      return 0;
    }

    const auto releaseStarted = Clock::now();
    for (;;) {
      int readErr = 0;
      const bool busy =
          dbGetBoolFromQuery(readErr, "select gen_busy from _Vesk_Generators_ where [Table_name]=" + quoted, 0);
      if (readErr != 0 || !busy) break;
      if (Clock::now() - releaseStarted > limit) break;  // another holder keeps it; our number stands
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return id;
  });
}

void vesk_api::dbDeleteGenerator(int& err, AnsiString name) {
  SubstitutionOff off(*this);
  err = 0;
  dbExecuteQuery(err, "delete from _Vesk_Generators_ where Table_name=" + QuoteText(name));
}

int vesk_api_008::dbGenerateUniqueId(int& err, AnsiString table, AnsiString column) {
  err = 0;
  if (table.empty() || column.empty()) {
    Internal_SetLastError("dbGenerateUniqueId: не задано имя таблицы или имя поля");
    err = 255;
    return 0;
  }
  return vesk::api::Guarded(*this, err, 0, [&]() -> int {
    vesk::db::CheckIdentifier(table);
    vesk::db::CheckIdentifier(column);
    for (;;) {
      const int id = dbGenerateId(err, table);
      if (err != 0) return 0;
      const int count = dbGetIntFromQuery(
          err, "select count(*) from " + table + " where " + column + "=" + std::to_string(id), 0);
      if (err != 0) return 0;
      if (count == 0) return id;
    }
  });
}

AnsiString vesk_api_023::Internal_GetGuidString(int counter) {
  try {
    unsigned char b[16];
    if (::getrandom(b, sizeof b, 0) != static_cast<ssize_t>(sizeof b)) return {};
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);  // version 4
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
    char text[64];
    std::snprintf(text, sizeof text, "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}", b[0],
                  b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    std::string guid = text;
    if (counter > 0) {
      char number[32];
      std::snprintf(number, sizeof number, "-%.10i", counter);
      guid = guid.substr(1, 36) + number;
    }
    return guid;
  } catch (...) {
    return {};
  }
}
