// Status of a calc: an id of vesk_global_raschet_statuses kept in _vesk_calcs_.

#include <string>

#include "api/Tvesk_api.h"
#include "api/api_call.h"
#include "api/error_codes.h"
#include "api/scoped_cursor.h"
#include "db/bound_statement.h"
#include "db/cursor/query.h"

using vesk::db::ReadBound;

int vesk_api_023::Raschet_Get_Status_id(int& err, int calcId) {
  return Operation(err, 0, [&] {
    return ReadBound<int>(*this, err, "select status_id from _vesk_calcs_ where [id]=?", {calcId});
  });
}

AnsiString vesk_api_023::Raschet_Get_Status_t(int& err, int calcId) {
  return Operation(err, AnsiString(), [&] {
    const int statusId = Raschet_Get_Status_id(err, calcId);
    // A failed id lookup must not turn into the text of status 0 and success.
    if (err != vesk::api::kOk) return AnsiString();
    return ReadBound<AnsiString>(*this, err, "select status from vesk_global_raschet_statuses where [id]=?",
                                 {statusId});
  });
}

void vesk_api_023::Raschet_Set_Status_id(int& err, int calcId, int statusId) {
  Operation(err, [&] {
    vesk::db::ExecuteBound(*this, err, "update _vesk_calcs_ set status_id=? where [id]=?", {statusId, calcId});
  });
}

void vesk_api_023::Raschet_Set_Status_t(int& err, int calcId, AnsiString status) {
  Operation(err, [&] {
    int statusId = 0;
    {
      vesk::api::ScopedCursor found(
          *this, vesk::db::OpenBound(*this, err, "select [id] from vesk_global_raschet_statuses where status=?", {status}));
      if (err != vesk::api::kOk) return;
      // An unknown text would otherwise wipe the calc's status and report success.
      if (found->IsEmpty()) {
        Internal_SetLastError("Raschet_Set_Status_t: статус \"" + status +
                              "\" не найден в vesk_global_raschet_statuses, статус расчёта не изменён");
        err = vesk::api::kFailed;
        return;
      }
      statusId = found->Fields(0).AsInteger();
    }
    Raschet_Set_Status_id(err, calcId, statusId);
  });
}
