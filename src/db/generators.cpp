// Generators: named counters in _Vesk_Generators_. Numbers are unique across
// workstations through a busy flag in the generator's own row (set by a
// conditional update that exactly one acquirer can win; a flag older than 33
// seconds is stale and may be taken over), or, on the embedded database,
// through one write transaction per number that honours that flag too
// (generator_draw.h).

#include <sys/random.h>

#include <cstdio>
#include <stdexcept>

#include "api/Tvesk_api.h"
#include "api/api_call.h"
#include "api/error_codes.h"
#include "db/connection.h"
#include "db/db_error.h"
#include "db/generator_draw.h"
#include "db/bound_statement.h"
#include "db/sql/insert_if_absent.h"
#include "db/sql/sql_dialect.h"
#include "db/sql/sql_text.h"
#include "db/write_transaction.h"
#include "schema/internal_tables.h"

using vesk::api::kOk;


// Why the insert checks for the row itself: workstations that use a new
// generator for the first time at once must not each add a row.
void vesk_api::dbCreateGenerator(int& err, AnsiString name, long start, long step) {
  Operation(err, kStoredNames, [&] {
    if (!EnsureTable(vesk::schema::kGeneratorsProbe, std::string(vesk::schema::kGeneratorsCreate), false)) {
      err = vesk::api::kFailed;
      return;
    }
    vesk::db::WriteTransaction transaction(*connection_);
    const int inserted = vesk::db::ExecuteInsertIfAbsent(
        *this, "_Vesk_Generators_", "Table_name,Start,Step,Current_val,gen_busy", "?,?,?,?,0", "Table_name=?",
        {Variant(std::string(name)), Variant(start), Variant(step), Variant(start - step), Variant(std::string(name))});
    transaction.Commit();
    if (inserted == 0) err = vesk::api::kGeneratorExists;
  });
}

int vesk_api::dbGenerateId(int& err, AnsiString name) {
  bool created = false;
  return dbGenerateId(err, std::move(name), created);
}

int vesk_api::dbGenerateId(int& err, AnsiString name, bool& created) {
  created = false;
  return Operation(err, kStoredNames, 0, [&]() -> int {
    if (vesk::db::TakesWriteLockAtStart(*connection_)) {
      if (!EnsureTable(vesk::schema::kGeneratorsProbe, std::string(vesk::schema::kGeneratorsCreate), false)) {
        err = vesk::api::kFailed;
        return 0;
      }
      return vesk::db::DrawInWriteTransaction(*this, err, name, &created);
    }
    if (vesk::db::DialectFor(db_dialect_).RowLockGenerators()) {
      // The table is made when a draw fails for want of it: probing before
      // every draw would double the round trips of a number. A statement
      // that fails undoes itself alone on such a server.
      try {
        if (const auto id = vesk::db::DrawWithRowLock(*this, name)) return *id;
      } catch (const vesk::db::DbError&) {
        if (!EnsureTable(vesk::schema::kGeneratorsProbe, std::string(vesk::schema::kGeneratorsCreate), false)) {
          err = vesk::api::kFailed;
          return 0;
        }
        if (const auto id = vesk::db::DrawWithRowLock(*this, name)) return *id;
      }
      dbCreateGenerator(err, name, 1, 1);
      if (err != kOk && err != vesk::api::kGeneratorExists) return 0;
      created = err == kOk;
      err = kOk;
      if (const auto id = vesk::db::DrawWithRowLock(*this, name)) return *id;
      throw std::runtime_error("dbGenerateId: генератор " + name + " не создан");
    }
    // The conditional insert adds the row for exactly one of the workstations
    // that use a new generator at once: that one made it.
    dbCreateGenerator(err, name, 1, 1);
    if (err != kOk && err != vesk::api::kGeneratorExists) return 0;
    const bool inserted = err == kOk;
    const int id = vesk::db::DrawUnderFlag(*this, err, name);
    created = err == kOk && inserted;
    return id;
  });
}

void vesk_api::dbDeleteGenerator(int& err, AnsiString name) {
  Operation(err, kStoredNames, [&] {
    vesk::db::ExecuteBound(*this, "delete from _Vesk_Generators_ where Table_name=?", {Variant(std::string(name))});
  });
}

int vesk_api_008::dbGenerateUniqueId(int& err, AnsiString table, AnsiString column) {
  return Operation(err, 0, [&]() -> int {
    if (table.empty() || column.empty())
      throw std::invalid_argument("dbGenerateUniqueId: не задано имя таблицы или имя поля");
    vesk::db::CheckIdentifier(table);
    vesk::db::CheckIdentifier(column);
    for (;;) {
      const int id = dbGenerateId(err, table);
      if (err != kOk) return 0;
      const int count =
          vesk::db::ReadBound<int>(*this, err, "select count(*) from " + table + " where " + column + "=?", {Variant(id)});
      if (err != kOk) return 0;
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
