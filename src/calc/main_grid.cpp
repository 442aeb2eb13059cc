// The host's main grid of calcs: which calc is current and which are selected.

#include <stdexcept>
#include <string>

#include "api/Tvesk_api.h"
#include "api/api_call.h"
#include "api/error_codes.h"
#include "api/host_commands.h"
#include "db/bound_statement.h"

namespace hc = vesk::api::host_command;
using vesk::api::kOk;
using vesk::api::SendHostCommand;

long vesk_api_005::dbGet_Main_Grid_Current_CalcID(int& err) {
  long calcId = 0;
  SendHostCommand(*this, err, hc::kGetCurrentCalcId, &calcId);
  return err == kOk ? calcId : 0;
}

void vesk_api_007::dbSet_Main_Grid_Current_CalcID(int& err, long calcId) {
  Operation(err, [&] {
    if (calcId == 0) {
      // The newest calc of the module's product and partner.
      const int productId = dbGetCurrentProductID(err);
      if (err != kOk) return;
      const int partnerId = dbGetCurrentPartnerID(err);
      if (err != kOk) return;
      calcId = vesk::db::ReadBound<int>(*this, err,
                                        "select max([id]) from _vesk_calcs_ where deleted=0 and id_rab_mesta=0 and "
                                        "id_module in (select id from _vesk_moduli_ where id_produkta=? and "
                                        "id_partnera=?)",
                                        {productId, partnerId});
      if (err != kOk) return;
      if (calcId == 0)
        throw std::runtime_error("dbSet_Main_Grid_Current_CalcID: у продукта " + std::to_string(productId) +
                                 " и партнёра " + std::to_string(partnerId) + " нет расчётов");
    }
    SendHostCommand(*this, err, hc::kSetCurrentCalcId, &calcId);
  });
}

void vesk_api_023::dbGet_Main_Grid_Selected_CalcIDs(int& err, TStringList* calcIds) {
  Operation(err, [&] {
    if (calcIds == nullptr)
      throw std::invalid_argument("dbGet_Main_Grid_Selected_CalcIDs: не передан список для calc_id");
    calcIds->Clear();
    SendHostCommand(*this, err, hc::kGetSelectedCalcIds, calcIds);
    // Whatever a failing host left in the list is not an answer.
    if (err != kOk) calcIds->Clear();
  });
}

void vesk_api_030::dbSet_Main_Grid_Selected_CalcIDs(int& err, TStringList* calcIds) {
  Operation(err, [&] {
    if (calcIds == nullptr) throw std::invalid_argument("dbSet_Main_Grid_Selected_CalcIDs: не передан список calc_id");
    SendHostCommand(*this, err, hc::kSetSelectedCalcIds, calcIds);
  });
}
