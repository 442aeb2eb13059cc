#pragma once

// The address form's tests: ApiTest with the host's schema, three countries
// in vesk_global_Countries, the small KLADR data set as the dictionary
// "КЛАДР" (see kladr_fixture.h), and the form's lookups on the API object.

#include <map>
#include <memory>
#include <string>

#include "kladr/address_form_model.h"
#include "kladr/api_address_lookups.h"
#include "support/api_fixture.h"

namespace vesk::test {

class AddressFormTestBase : public ApiTest {
 protected:
  void SetUp() override;

  // A form prepared from `values` (name → value) into address_.
  std::unique_ptr<vesk::kladr::AddressFormModel> Form(const std::map<std::string, std::string>& values,
                                                      bool allowNonResident = true);
  // A new form prepared from address_ as it is now (a reopened address).
  std::unique_ptr<vesk::kladr::AddressFormModel> Reopen(bool allowNonResident = true);

  std::unique_ptr<vesk::kladr::ApiAddressLookups> lookups_;
  TStringList address_;
};

// A separated address list of name=value lines.
TStringList AddressList(const std::map<std::string, std::string>& values);

}  // namespace vesk::test
