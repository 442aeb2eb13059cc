#pragma once

// The address form's lookups on an API object: the KLADR operations on its
// KLADR connection, and the countries of its own database.

#include "kladr/address_form_model.h"

class vesk_api_004;

namespace vesk::kladr {

class ApiAddressLookups : public AddressLookups {
 public:
  // `api` initializes the KLADR tables itself (KLADR_Init) before the form asks.
  explicit ApiAddressLookups(vesk_api_004& api) : api_(api) {}

  bool Available() override;
  std::vector<AnsiString> Abbreviations() override;
  void Children(const AnsiString& code, int level, const AnsiString& filter, TStringList& names,
                TStringList& codes) override;
  AnsiString Name(const AnsiString& code, int level) override;
  AnsiString TypeName(const AnsiString& code, int level) override;
  AnsiString Index(const AnsiString& code, int level) override;
  AnsiString HouseCode(const AnsiString& streetCode, const AnsiString& house) override;
  AnsiString CodeByLevel(const AnsiString& code, int level) override;
  bool FillCountries(TCustomComboBox& combo) override;

  static constexpr const char* kCountriesStatement = "select * from vesk_global_Countries order by FULL_NAME";

 private:
  vesk_api_004& api_;
};

}  // namespace vesk::kladr
