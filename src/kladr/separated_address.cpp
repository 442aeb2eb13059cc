#include "kladr/separated_address.h"

#include "rtl/ansi_string.h"
#include "rtl/string_list.h"

namespace vesk::kladr::address {
namespace {

bool Given(const std::string& value) { return !value.empty() && rtl::UpperCase(value) != "НЕТ"; }

void Append(std::string& text, const std::string& part) {
  if (!text.empty()) text += ", ";
  text += part;
}

}  // namespace

std::string PrintAddress(const TStrings& list) {
  std::string text = list.Values(kIndex);
  for (const char* name : {kCountry, kRegion, kDistrict, kCity, kSettlement, kStreet})
    if (const std::string value = list.Values(name); Given(value)) Append(text, value);
  if (const std::string house = list.Values(kHouse); Given(house)) Append(text, "д. " + house);
  if (const std::string number = list.Values(kBuildingNumber); Given(number))
    Append(text, list.Values(kBuildingKind) + ". " + number);
  if (const std::string flat = list.Values(kFlat); Given(flat)) Append(text, "кв. " + flat);
  if (!text.empty()) text += ".";
  return text;
}

}  // namespace vesk::kladr::address
