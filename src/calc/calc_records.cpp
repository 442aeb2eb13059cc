// Calculation records: the rows of _vesk_calcs_ made for the running module.

#include <string>

#include "api/Tvesk_api.h"
#include "api/api_call.h"
#include "calc/current_user.h"
#include "api/error_codes.h"
#include "api/scoped_cursor.h"
#include "db/bound_statement.h"
#include "db/cursor/query.h"
#include "rtl/date_time.h"

using vesk::api::kFailed;
using vesk::api::kOk;
using vesk::api::ScopedCursor;

namespace {

constexpr const char* kCalcGenerator = "Vesk_global_generator";

// The database's literal for the present moment of the workstation.
AnsiString NowLiteral(vesk_api_001& api, int& err) {
  return api.Internal_Convert_Date_To_SQL(err, vesk::rtl::DateTimeToStr(vesk::rtl::Now()), false);
}

}  // namespace

long vesk_api_005::dbInsert_Empty_Calc(int& err) {
  return Operation(err, 0L, [&]() -> long {
    int idErr = kOk;
    const long calcId = dbGenerateId(idErr, kCalcGenerator);
    // Without an id there is nothing to insert: a row under id 0 would be junk.
    if (idErr != kOk) {
      err = idErr;
      return 0;
    }
    AnsiString guid;
    if (auto* newer = dynamic_cast<vesk_api_023*>(this)) guid = newer->Internal_GetGuidString(static_cast<int>(calcId));

    // Number of the calc within its product, from the product's own generator.
    int number = 0;
    {
      int numberErr = kOk;
      ScopedCursor product(*this, dbGetCursor(numberErr,
                                              "select mp.* from _vesk_produkti_ mp left join _vesk_moduli_ mm on "
                                              "mm.id_produkta=mp.id where mm.[id]=" + std::to_string(module_id_),
                                              1, 1));
      if (numberErr == kOk) {
        const int productId = product->FieldByName("id").AsInteger();
        const AnsiString productName = product->FieldByName("name").AsString();
        number = dbGenerateId(numberErr, productName + "_" + std::to_string(productId));
      }
      if (numberErr != kOk) err = numberErr;
    }

    const auto user = vesk::calc::CurrentUserIdForInsert(*this, err, "dbInsert_Empty_Calc");
    if (!user) return calcId;
    int dateErr = kOk;
    const AnsiString now = NowLiteral(*this, dateErr);
    if (dateErr != kOk) {
      err = dateErr;
      return calcId;
    }

    int insertErr = kOk;
    vesk::db::ExecuteBound(*this, insertErr,
                           "insert into [_vesk_calcs_] (id,id_module,date_add,deleted,num_rash_rm_prod,id_rab_mesta,"
                           "id_polzovatelya,GUID_Str)values(" + std::to_string(calcId) + "," +
                               std::to_string(module_id_) + "," + now + ",0," + std::to_string(number) + ",0," +
                               *user + ",?)",
                           {guid});
    if (insertErr != kOk) err = insertErr;
    return calcId;
  });
}

long vesk_api_012::dbGetOldCalcIdOrGenerateNew(int& err, long number, long rabMestoId, bool createIfMissing,
                                               long productId) {
  return Operation(err, 0L, [&]() -> long {
    if (productId <= 0) {
      productId = dbGetCurrentProductID(err);
      if (err != kOk) return 0;
    }
    ScopedCursor found(*this, dbGetCursor(err,
                                          "SELECT mc.[id] from _vesk_calcs_ mc left join _vesk_moduli_ mm on "
                                          "mm.[id]=mc.id_module where mc.num_rash_rm_prod=" + std::to_string(number) +
                                              " and mc.id_rab_mesta=" + std::to_string(rabMestoId) +
                                              " and mm.id_produkta=" + std::to_string(productId),
                                          1, 1));
    if (err != kOk) return 0;

    if (!found->IsEmpty()) {
      const long calcId = found->FieldByName("id").AsInteger();
      if (found->RecordCount() > 1) {
        Internal_SetLastError("dbGetOldCalcIdOrGenerateNew: найден более чем один id");
        err = kFailed;
      }
      return calcId;
    }
    if (!createIfMissing) return 0;

    const long calcId = dbGenerateId(err, kCalcGenerator);
    if (err != kOk) return 0;
    const auto user = vesk::calc::CurrentUserIdForInsert(*this, err, "dbGetOldCalcIdOrGenerateNew");
    if (!user) return calcId;
    const AnsiString now = NowLiteral(*this, err);
    if (err != kOk) return calcId;
    dbExecuteQuery(err,
                   "insert into [_vesk_calcs_] (id,id_module,date_add,deleted,num_rash_rm_prod,id_rab_mesta,"
                   "id_polzovatelya)values(" + std::to_string(calcId) + "," + std::to_string(module_id_) + "," + now +
                       ",0," + std::to_string(number) + "," + std::to_string(rabMestoId) + "," + *user + ")");
    return calcId;
  });
}
