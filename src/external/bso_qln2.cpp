// The BSO check against QLN2 through the host, with the user dialogue and the
// scaling of the result for agents outside the pilot.

#include <stdexcept>
#include <string>

#include "api/Tvesk_api.h"
#include "api/api_call.h"
#include "api/error_codes.h"
#include "api/host_commands.h"
#include "api/scoped_cursor.h"
#include "db/cursor/query.h"
#include "db/bound_statement.h"
#include "external/users_table.h"
#include "rtl/ansi_string.h"
#include "ui/ui_services.h"

using vesk::api::kOk;

namespace {

// Result of a check that could not be run or whose answer was no number.
constexpr int kNotChecked = 3;
// Results of agents outside the pilot are scaled by this, so callers tell them apart.
constexpr int kNonPilotFactor = 101;
constexpr char kCaption[] = "Проверка БСО";

// A pilot agent: the pilot list cannot be read, is empty, or holds the number.
bool IsPilotAgent(vesk_api& api, const AnsiString& lnr) {
  int err = kOk;
  const int all = api.dbGetIntFromQuery(err, "select count(*) from vesk_global_bso4_pilot_lnr", 0);
  if (err != kOk || all == 0) return true;
  const int mine = vesk::db::ReadBound<int>(api, err, "select count(*) from vesk_global_bso4_pilot_lnr where lnr=?", {lnr});
  return err == kOk && mine > 0;
}

}  // namespace

int vesk_api_032::Check_BSO_From_QLN2(int& err, AnsiString series, AnsiString number, int typeId, AnsiString lnr,
                                      AnsiString dwr, bool withDialogue, TStringList* answer) {
  int result = kNotChecked;
  bool pilot = false;
  Operation(err, [&] {
    if (lnr.empty() || dwr.empty()) {
      const long long userId = vesk::external::CurrentUserId(*this).value_or(0);
      vesk::api::ScopedCursor user(
          *this, vesk::db::OpenBound(*this, err, "select * from " + std::string(vesk::external::kUsersTable) + " where id=?",
                                     {userId}));
      if (err != kOk) throw std::runtime_error(LastMessage());
      if (!user->IsEmpty()) {
        if (lnr.empty()) lnr = user->FieldByName("LNR").AsString();
        if (dwr.empty()) dwr = user->FieldByName("DWR").AsString();
      }
    }

    TStringList request;
    request.Add("BSO_ser=" + series);
    request.Add("BSO_num=" + number);
    request.Add("BSO_Type_id=" + std::to_string(typeId));
    request.Add("Agent_LNR=" + lnr);
    request.Add("Agent_DWR=" + dwr);
    AnsiString slot;
    int local = kOk;
    Universal_Func(local, AnsiString(vesk::api::host_command::kQln2CheckBso), &slot, &request);
    if (slot == vesk::api::kHostError || local != kOk) {
      err = vesk::api::kFailed;
    } else {
      if (answer != nullptr) answer->SetText(request.Text());
      result = vesk::rtl::StrToIntDef(slot, kNotChecked);
    }

    pilot = IsPilotAgent(*this, lnr);

    if (withDialogue) {
      const AnsiString key =
          series + "," + number + "," + std::to_string(typeId) + "," + lnr + "," + dwr;
      const int repeats = ++text_to_int_[key];
      if (result != 0) {
        AnsiString message = "При проверке БСО возникли ошибки:\r\n" + request.Text() + "\r\nЗапрос: " + key;
        unsigned flags = MB_OK | MB_ICONERROR;
        if (!pilot && repeats >= 2) {
          message += "\r\n\r\nПродолжить без проверки БСО?";
          flags = MB_YESNO | MB_ICONERROR;
        }
        if (vesk::api::ShowMessageBox(*this, message, kCaption, flags) == IDYES) {
          result = 0;
          text_to_int_.erase(key);
        }
      } else {
        vesk::api::ShowMessageBox(*this, "БСО найден", kCaption, MB_OK | MB_ICONINFORMATION);
      }
    }
  });
  if (!pilot) result *= kNonPilotFactor;
  return result;
}
