/*
 * Forwards each lookup of the address form to the matching KLADR operation of the wrapped API
 * object, passing a local error code that is then discarded. CodeByLevel passes no error code at
 * all, and FillCountries is the only lookup that reports failure, through its bool result.
 */
#include "kladr/api_address_lookups.h"

#include <exception>

#include "api/Tvesk_api.h"
#include "api/scoped_cursor.h"
#include "api/error_codes.h"
#include "ui/combo_fill.h"

using vesk::api::kOk;

namespace vesk::kladr {

// The error codes of the lookups are the form's to ignore: a failed lookup
// answers "" (or an empty list), and the form goes on with that.

bool ApiAddressLookups::Available() { return api_.KladrState().state == 1; }

std::vector<AnsiString> ApiAddressLookups::Abbreviations() {
  int err = kOk;
  return api_.KladrAbbreviations(err);
}

void ApiAddressLookups::Children(const AnsiString& code, int level, const AnsiString& filter, TStringList& names,
                                 TStringList& codes) {
  int err = kOk;
  api_.KladrLists(err, &names, &codes, code, level, true, filter);
}

AnsiString ApiAddressLookups::Name(const AnsiString& code, int level) {
  int err = kOk;
  return api_.KLADR_Get_Name(err, code, level);
}

AnsiString ApiAddressLookups::TypeName(const AnsiString& code, int level) {
  int err = kOk;
  return api_.KLADR_Get_Socr(err, code, level, true);
}

AnsiString ApiAddressLookups::Index(const AnsiString& code, int level) {
  int err = kOk;
  return api_.KLADR_Get_Index(err, code, level);
}

AnsiString ApiAddressLookups::HouseCode(const AnsiString& streetCode, const AnsiString& house) {
  int err = kOk;
  return api_.KLADR_Get_Dom_Code(err, streetCode, house);
}

AnsiString ApiAddressLookups::CodeByLevel(const AnsiString& code, int level) {
  // Internal_KLADR_Code_By_Level answers an empty string when the KLADR tables are not ready.
  return api_.Internal_KLADR_Code_By_Level(code, level);
}

bool ApiAddressLookups::FillCountries(TCustomComboBox& combo) {
  int err = kOk;
  // The countries come from the API object's own database through api_, not from the KLADR
  // connection.
  TADOQuery* cursor = api_.dbGetCursor(err, kCountriesStatement, 1, 1);
  if (err != kOk) return false;  // logged by dbGetCursor
  // The guard is made before the try, so it still holds the cursor when the catch returns early.
  vesk::api::ScopedCursor guard(api_, cursor);
  try {
    vesk::ui::FillComboBox("Fill_ComboBox_Int", &combo, cursor, "DIGIT_COUNTRY_CODE", "FULL_NAME");
  } catch (const std::exception& e) {
    // A fill failure is kept as the API's last error and turned into false, so the exception never
    // reaches the form.
    api_.Internal_SetLastError(e.what());
    return false;
  }
  return true;
}

}  // namespace vesk::kladr
