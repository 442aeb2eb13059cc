// Status of a calc: an id of vesk_global_raschet_statuses kept in _vesk_calcs_.

#include <string>

#include "api/Tvesk_api.h"
#include "api/api_call.h"
#include "db/cursor/query.h"
#include "db/sql/sql_text.h"
#include "api/scoped_cursor.h"

int vesk_api_023::Raschet_Get_Status_id(int& err, int calcId) {
  return dbGetIntFromQuery(err, "select status_id from _vesk_calcs_ where [id]=" + std::to_string(calcId), 0);
}

AnsiString vesk_api_023::Raschet_Get_Status_t(int& err, int calcId) {
  const int statusId = Raschet_Get_Status_id(err, calcId);
  // A failed id lookup must not turn into the text of status 0 and success.
  if (err != 0) return AnsiString();
  return dbGetStringFromQuery(
      err, "select status from vesk_global_raschet_statuses where [id]=" + std::to_string(statusId), 0);
}

void vesk_api_023::Raschet_Set_Status_id(int& err, int calcId, int statusId) {
  dbExecuteQuery(err, "update _vesk_calcs_ set status_id=" + std::to_string(statusId) + " where [id]=" +
                          std::to_string(calcId));
}

void vesk_api_023::Raschet_Set_Status_t(int& err, int calcId, AnsiString status) {
  err = 0;
  vesk::api::GuardedVoid(*this, err, [&] {
    int statusId = 0;
    {
      const std::string lookup =
          "select [id] from vesk_global_raschet_statuses where status=" + vesk::db::QuoteText(status);
      vesk::api::ScopedCursor found(*this, dbGetCursor(err, lookup, 1, 1));
      if (err != 0) return;
      // An unknown text would otherwise wipe the calc's status and report success.
      if (found->IsEmpty()) {
        Internal_SetLastError("Raschet_Set_Status_t: статус \"" + status +
                              "\" не найден в vesk_global_raschet_statuses, статус расчёта не изменён");
        err = 255;
        return;
      }
      statusId = found->Fields(0).AsInteger();
    }
    Raschet_Set_Status_id(err, calcId, statusId);
  });
}
