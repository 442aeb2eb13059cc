// The wait for a freshly inserted row, for drivers whose inserts may become
// visible to the next statement only after a moment.

#include "store/insert_wait.h"

#include <stdexcept>
#include <string>
#include <thread>

#include "db/sql/sql_text.h"
#include "rtl/settings.h"
#include "api/error_codes.h"

using vesk::api::kOk;

namespace vesk::store {

namespace {

// The key column goes between brackets in the statement; a caller may have
// bracketed it already.
std::string Unbracketed(const std::string& name) {
  if (name.size() >= 2 && name.front() == '[' && name.back() == ']') return name.substr(1, name.size() - 2);
  return name;
}

}  // namespace

std::chrono::milliseconds InsertWaitLimit() {
  const auto ms = rtl::SettingInt("VESK_INSERT_WAIT_MS", 10000);
  return std::chrono::milliseconds(ms < 0 ? 0 : ms);
}

bool WaitForInsertRow(vesk_api& api, const AnsiString& table, const AnsiString& keyColumn, int keyValue) {
  const char* const what = "Internal_Wait_For_Insert_Row: ";
  try {
    db::CheckIdentifier(table);
    db::CheckIdentifier(keyColumn);
  } catch (const std::invalid_argument& e) {
    api.Internal_SetLastError(what + std::string(e.what()));
    return false;
  }
  const std::string key = Unbracketed(keyColumn);
  const std::string count =
      "select count(*) from " + table + " where [" + key + "]=" + std::to_string(keyValue);
  // Why a bound: the row may never appear (a failed insert, a count that keeps
  // failing), and the caller must get an answer.
  const auto limit = InsertWaitLimit();
  const auto started = std::chrono::steady_clock::now();
  for (;;) {
    int err = kOk;
    const int rows = api.dbGetIntFromQuery(err, count, 0);
    if (err != kOk) {
      api.Internal_SetLastError(what + std::string("не удалось проверить строку ") + key + "=" +
                                std::to_string(keyValue) + " в таблице " + table);
      return false;
    }
    if (rows > 0) return true;
    if (std::chrono::steady_clock::now() - started >= limit) {
      api.Internal_SetLastError(what + std::string("строка ") + key + "=" + std::to_string(keyValue) +
                                " не появилась в таблице " + table + " за " + std::to_string(limit.count()) +
                                " мс");
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace vesk::store

void vesk_api_002::Internal_Wait_For_Insert_Row(AnsiString table, AnsiString keyColumn, int keyValue) {
  vesk::store::WaitForInsertRow(*this, table, keyColumn, keyValue);
}
