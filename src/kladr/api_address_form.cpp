// KLADR_Visual_Get_Separated_Address and KLADR_Try_Address_to_KLADR: the
// address form shown to the user, or run on an address without a window; and
// the abbreviations the form matches typed parts with.

#include <stdexcept>
#include <string>
#include <vector>

#include "api/Tvesk_api.h"
#include "api/api_call.h"
#include "api/scoped_cursor.h"
#include "api/error_codes.h"
#include "db/cursor/query.h"
#include "kladr/address_form_model.h"
#include "kladr/api_address_lookups.h"
#include "kladr/separated_address.h"
#include "kladr/separated_address_values.h"
#include "ui/ui_services.h"

using vesk::api::kOk;

namespace {

using vesk::kladr::AddressFormModel;
namespace address = vesk::kladr::address;

constexpr const char* kKladrDictionary = "КЛАДР";
constexpr int kKladrMissing = 6;

// Prepares the address form on `list`, lets `close` run it, and writes how it
// was closed ("Ок" or "Отмена", close's answer) as "Кнопка".
template <class Close>
void RunAddressForm(vesk_api_004& api, int& err, const std::string& operation, TStrings* list, bool allowNonResident,
                    Close&& close) {
  if (list == nullptr) throw std::invalid_argument(operation + ": не задан список адреса");
  int initErr = kOk;
  api.KLADR_Init(initErr, kKladrDictionary);
  // Without the KLADR tables the form still takes a free-text address.
  if (api.KladrState().state != 1) err = kKladrMissing;
  vesk::kladr::ApiAddressLookups lookups(api);
  AddressFormModel form(lookups);
  form.Prepare(*list, allowNonResident);
  const char* button = close(form);
  list->SetValue(address::kButton, button);
}

}  // namespace

std::vector<AnsiString> vesk_api_004::KladrAbbreviations(int& err) {
  std::vector<AnsiString> names;
  if (!KladrReady(err)) return names;
  Operation(err, [&] {
    TADOQuery* q = KladrCursor(err, "select * from " + kladr_.socrbase_table);
    if (q == nullptr) return;
    vesk::api::ScopedCursor cursor(KladrConnection(), q);
    TField& name = q->FieldByName("SCNAME");
    for (q->First(); !q->Eof(); q->Next()) names.push_back(name.AsString());
  });
  return names;
}

void vesk_api_004::KLADR_Visual_Get_Separated_Address(int& err, TComponent* owner, TStrings* list,
                                                      bool allowNonResident) {
  Operation(err, [&] {
    RunAddressForm(*this, err, "KLADR_Visual_Get_Separated_Address", list, allowNonResident,
                   [owner](AddressFormModel& form) {
                     vesk::ui::Current().RunKladrDialog(form, owner);
                     return form.Outcome() == AddressFormModel::Result::Ok ? address::kOk : address::kCancel;
                   });
  });
}

void vesk_api_024::KLADR_Try_Address_to_KLADR(int& err, TStrings* list) {
  Operation(err, [&] {
    RunAddressForm(*this, err, "KLADR_Try_Address_to_KLADR", list, true, [](AddressFormModel& form) {
      form.Confirm();
      return address::kOk;
    });
  });
}
