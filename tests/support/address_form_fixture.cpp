#include "support/address_form_fixture.h"

#include <gtest/gtest.h>

#include "support/kladr_fixture.h"

namespace vesk::test {

TStringList AddressList(const std::map<std::string, std::string>& values) {
  TStringList list;
  for (const auto& [name, value] : values) list.Add(name + "=" + value);
  return list;
}

void AddressFormTestBase::SetUp() {
  ApiTest::SetUp();
  CreateHostSchema();
  for (const char* country : {"('Российская Федерация', 643)", "('Германия', 276)", "('Казахстан', 398)"})
    Exec(std::string("insert into vesk_global_Countries (FULL_NAME, DIGIT_COUNTRY_CODE) values ") + country);
  ImportKladrFixture(*api_);
  int err = 0;
  api_->KLADR_Init(err, "КЛАДР");
  ASSERT_API_OK(*api_, err);
  lookups_ = std::make_unique<vesk::kladr::ApiAddressLookups>(*api_);
}

std::unique_ptr<vesk::kladr::AddressFormModel> AddressFormTestBase::Form(
    const std::map<std::string, std::string>& values, bool allowNonResident) {
  address_ = AddressList(values);
  return Reopen(allowNonResident);
}

std::unique_ptr<vesk::kladr::AddressFormModel> AddressFormTestBase::Reopen(bool allowNonResident) {
  auto form = std::make_unique<vesk::kladr::AddressFormModel>(*lookups_);
  form->Prepare(address_, allowNonResident);
  return form;
}

}  // namespace vesk::test
