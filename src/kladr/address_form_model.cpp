/*
 * Keeps the state of the address form and applies its rules without a window. Prepare reads the
 * separated-address list: a non-resident gets the stored texts, and a resident gets each level
 * rebuilt from the stored KLADR code. Every later choice goes through Changed, which calls Refresh
 * on the next level. Refresh clears the deeper levels, takes the working code from the parent's
 * chosen entry, refills the list and may choose an entry itself, so one choice can cascade down to
 * the street. The house check turns the street code into a house code, FillIndex looks up the
 * postal index for the working code, and Confirm writes everything back.
 */
#include "kladr/address_form_model.h"

#include <stdexcept>
#include <string>

#include "kladr/address_matching.h"
#include "kladr/separated_address.h"
#include "kladr/separated_address_values.h"

namespace vesk::kladr {

namespace {

constexpr int kRegion = 1;
constexpr int kFirstManual = 3;  // city
constexpr int kStreet = 5;
constexpr int kHouseLevel = 6;
// Index 0 of a filled list is "Нет", so 1 is the first real object.
constexpr int kFirstEntry = 1;  // the first object after "Нет"
// A region list fills only once its filter has this many letters: the whole
// list of regions is not worth showing unasked.
constexpr std::size_t kRegionFilterMinimum = 2;
// With the value "Москва", the filter becomes "Моск".
constexpr std::size_t kFilterFromValue = 4;  // characters of a value that become its filter

// Levels count from 1 and kPartNames from 0, so level 1 reads kPartNames[0].
std::string Part(int level) { return address::kPartNames[level - 1]; }

}  // namespace

AddressFormModel::AddressFormModel(AddressLookups& lookups) : lookups_(lookups) {
  Level(kStreet).tinted = true;  // as the form was designed
}

AddressFormModel::LevelState& AddressFormModel::Level(int level) {
  // Level 0 and level 6 throw, even though Refresh is called with level 6 once the street changes;
  // that call stops before Level is reached.
  if (level < 1 || level > kLevels) throw std::out_of_range("address level " + std::to_string(level));
  return levels_[static_cast<std::size_t>(level - 1)];
}

const AddressFormModel::LevelState& AddressFormModel::Level(int level) const {
  // Reuses the checked non-const lookup; nothing is modified through it.
  return const_cast<AddressFormModel*>(this)->Level(level);
}

// Levels 1 and 2 are never manual, because SetManual refuses them.
bool AddressFormModel::Manual(int level) const { return level >= kFirstManual && Level(level).manual; }

AddressFormModel::Style AddressFormModel::LevelStyle(int level) const {
  // Why a manual level stays free text in resident mode too: its text is typed,
  // and a fixed list would show nothing of it.
  return non_resident_ || Manual(level) ? Style::FreeText : Style::FixedList;
}

AnsiString AddressFormModel::Text(int level) const {
  const LevelState& lv = Level(level);
  if (LevelStyle(level) != Style::FixedList) return lv.text;
  // An unchosen fixed list (index -1) reads as "".
  return lv.index >= 0 ? lv.names[lv.index] : AnsiString();
}

AnsiString AddressFormModel::CountryText() const {
  if (country_style_ != Style::FixedList) return country_text_;
  const int index = countries_.ItemIndex();
  return index >= 0 ? countries_.ItemText(index) : AnsiString();
}

// --- preparation -------------------------------------------------------------

void AddressFormModel::Prepare(TStrings& address, bool allowNonResident) {
  address_ = &address;
  outcome_ = Result::Open;
  const bool available = lookups_.Available();
  if (available) abbreviations_ = lookups_.Abbreviations();

  house_status_.clear();
  non_resident_enabled_ = allowNonResident;
  non_resident_ = false;
  // Only the region is cleared here; Refresh clears the deeper levels as it rebuilds them.
  ClearLevel(kRegion);
  // The code the list arrived with: the levels are chosen by it below, while
  // the working code follows every choice the form makes on the way.
  const AnsiString code = address.Values(address::kKladrCode);
  current_code_ = code;
  // Without the KLADR tables the form is non-resident and the switch is hidden, so SetNonResident
  // cannot turn it back.
  if (!available) {
    non_resident_visible_ = false;
    non_resident_ = true;
  } else {
    non_resident_ = address.Values(address::kResident) == address::kNo;
  }
  country_tag_ = lookups_.FillCountries(countries_) ? 0 : kCountriesNotLoaded;
  // Runs before the values are restored, because it wipes the level texts in non-resident mode.
  ApplyResidentSwitch();

  if (non_resident_) {
    RestoreCountry();
    for (int level = 1; level <= kLevels; ++level) Level(level).text = address.Values(Part(level));
  } else {
    // Levels go from top to bottom: each list is built from the choice its parent made one step
    // earlier.
    for (int level = 1; level <= kLevels; ++level) PrepareLevel(level, code);
  }

  // The house fields are set after the levels because every Refresh clears the house, building
  // number, flat and index. A building kind matching neither constant keeps the current
  // `building_`.
  SetHouse(address.Values(address::kHouse));
  const AnsiString kind = address.Values(address::kBuildingKind);
  if (kind == address::kBuilding) SetBuildingKind(true);
  if (kind == address::kStructure) SetBuildingKind(false);
  SetBuildingNumber(address.Values(address::kBuildingNumber));
  flat_ = address.Values(address::kFlat);
  index_ = address.Values(address::kIndex);
  if (index_.empty()) FillIndex();
}

void AddressFormModel::PrepareLevel(int level, const AnsiString& code) {
  const TStrings& address = *address_;
  const std::string part = Part(level);
  const AnsiString value = address.Values(part);
  LevelState& lv = Level(level);

  AnsiString filter = rtl::Trim(address.Values(address::kFilterPrefix + part));
  // The filter is taken from the value only when there is neither a stored filter nor a code.
  if (filter.empty() && code.empty())
    filter = rtl::Copy(NormalizeAddressPart(value, abbreviations_), 1, kFilterFromValue);
  // For the region, a code overrides any stored filter with the first letters of the region's own
  // name.
  if (level == kRegion && !code.empty()) filter = rtl::Copy(lookups_.Name(code, kRegion), 1, kFilterFromValue);
  lv.filter = rtl::Trim(filter);
  Refresh(level);
  // Undoes Refresh's automatic pick of the first object, so the code, the name or BestEntry below
  // decide the choice instead.
  if (lv.index == kFirstEntry) Select(level, -1);

  // IndexOf gives -1 when the cut code is not in the list, which Select accepts as "nothing
  // chosen".
  if (!code.empty()) Select(level, lv.codes.IndexOf(lookups_.CodeByLevel(code, level)));
  if (lv.index < 0 && !value.empty()) Select(level, lv.names.IndexOf(value));
  if (lv.index < 0) Select(level, BestEntry(value, lv.names, abbreviations_));
  Changed(level);

  // SetManual also ticks the deeper levels and cuts the code. The stored value then comes back as
  // typed text, because Select(-1) emptied it.
  if (level >= kFirstManual && address.Values(address::kManualPrefix + part) == address::kManualOn) {
    SetManual(level, true);
    Select(level, -1);
    lv.text = value;
  }
}

void AddressFormModel::RestoreCountry() {
  const TStrings& address = *address_;
  const AnsiString name = address.Values(address::kCountry);
  // The country is looked up by numeric id first, then by name; a free-text combo keeps the name
  // as typed, and when nothing is found Russia is chosen by code.
  SelectCountryByCode(rtl::StrToIntDef(address.Values(address::kCountryId), 0));
  if (countries_.ItemIndex() < 0) {
    const int index = countries_.IndexOfItem(name);
    if (index >= 0) ChooseCountry(index);
  }
  if (countries_.ItemIndex() < 0 && country_style_ == Style::FreeText) country_text_ = name;
  if (CountryText().empty()) SelectCountryByCode(kRussiaCode);
}

void AddressFormModel::SelectCountryByCode(std::intptr_t code) {
  for (int i = 0; i < countries_.ItemCount(); ++i) {
    // When no item carries the code, the current selection is left unchanged.
    if (countries_.ItemValue(i) == code) {
      ChooseCountry(i);
      return;
    }
  }
}

// --- the rules -----------------------------------------------------------------

void AddressFormModel::ApplyResidentSwitch() {
  if (non_resident_) {
    // The entry lists themselves stay filled; only the choices, texts, filters and tints are
    // dropped.
    for (LevelState& lv : levels_) {
      lv.type_name.clear();
      lv.text.clear();
      lv.index = -1;
      lv.filter.clear();
      lv.tinted = false;
    }
    country_enabled_ = true;
    country_style_ = country_tag_ == kCountriesNotLoaded ? Style::FreeText : Style::FixedList;
    current_code_.clear();
    // With the code just cleared, a house that was found loses that state, and CutCode has nothing
    // left to cut.
    CheckHouse();  // a foreign address has no house in KLADR
  } else {
    country_enabled_ = false;
    country_style_ = Style::ListLess;
    countries_.SetItemIndex(-1);
    country_text_.clear();
    SelectCountryByCode(kRussiaCode);
    // When Russia is missing from the combo, its name is still shown as text.
    if (countries_.ItemIndex() < 0) country_text_ = kRussiaName;
  }
  // In non-resident mode this only clears the code; for a resident it rebuilds the region list.
  Refresh(kRegion);
}

void AddressFormModel::Refresh(int level) {
  if (non_resident_) {
    current_code_.clear();
    return;
  }
  // Any change to a level invalidates the house data, which is typed against the old code.
  house_.clear();
  building_number_.clear();
  flat_.clear();
  index_.clear();
  CheckHouse();

  const int parent = level - 1;
  const bool parentBound = !(parent >= kFirstManual && Level(parent).manual);
  const bool parentChosen = parent >= 1 && Level(parent).index >= 0;
  if (level == kRegion) {
    // Nothing is chosen above the region: a rebuilt region list leaves no code
    // behind from an earlier choice.
    current_code_.clear();
  } else if (parentChosen) {
    LevelState& up = Level(parent);
    current_code_ = up.codes[up.index];
    // A manual parent has no code of its own, so the code is cut back to the level two steps up.
    if (!parentBound) current_code_ = lookups_.CodeByLevel(current_code_, level - 2);
    up.type_name = lookups_.TypeName(current_code_, parent);
  }

  // Changed on the street calls this with level 6: no list is rebuilt, only the index is refilled.
  if (level <= kLevels) {
    for (int m = level; m <= kLevels; ++m) ClearLevel(m);
    LevelState& lv = Level(level);
    const AnsiString filter = rtl::Trim(lv.filter);
    // For example, a region filter of "М" leaves the list empty and tinted, while "Мо" fills it.
    if (level > kRegion || rtl::Length(filter) >= kRegionFilterMinimum) {
      lv.tinted = false;
      // A deeper level with no chosen parent stays empty.
      if (level == kRegion || parentChosen) {
        lookups_.Children(current_code_, level - 1, filter, lv.names, lv.codes);
        ++lv.version;
      }
    } else {
      lv.tinted = true;
    }
    for (int m = level + 1; m <= kLevels; ++m) Level(m).filter.clear();
    // One entry is chosen at once. Two or more with a filter choose the first object after "Нет".
    // Either way, Changed recurses into the next level.
    if (parentBound) {
      if (lv.names.Count() == 1) {
        Select(level, 0);
        Changed(level);
      } else if (lv.names.Count() >= 2 && !filter.empty()) {
        Select(level, kFirstEntry);
        Changed(level);
      }
    }
  }
  FillIndex();
}

void AddressFormModel::Select(int level, int index) {
  LevelState& lv = Level(level);
  // Accepts -1 to mean "no choice"; anything outside -1 to Count()-1 throws.
  if (index < -1 || index >= lv.names.Count())
    throw std::out_of_range("entry " + std::to_string(index) + " of address level " + std::to_string(level));
  lv.index = index;
  lv.text = index >= 0 ? lv.names[index] : AnsiString();
}

void AddressFormModel::ClearLevel(int level) {
  LevelState& lv = Level(level);
  lv.names.Clear();
  lv.codes.Clear();
  // The version grows even when the lists were already empty, so the view re-reads them.
  ++lv.version;
  lv.index = -1;
  lv.text.clear();
  lv.type_name.clear();
}

void AddressFormModel::CutCode(int level) {
  // An empty code means nothing is chosen; cut, it would become a code of zeros.
  if (!current_code_.empty()) current_code_ = lookups_.CodeByLevel(current_code_, level);
}

void AddressFormModel::CheckHouse() {
  house_status_.clear();
  // Why the found state goes first: a house that is no longer typed is no
  // longer found, and its code must not outlive it.
  const bool wasFound = house_found_;
  house_found_ = false;
  index_read_only_ = false;
  if (non_resident_ || house_.empty()) {
    if (wasFound) {
      CutCode(kStreet);
      FillIndex();
    }
    return;
  }
  building_number_ = rtl::Trim(building_number_);
  // The working code is the street's code here, because a found house has already been cut back to
  // the street.
  const AnsiString houseCode = lookups_.HouseCode(current_code_, HouseText(house_, building_, building_number_));
  house_status_ = kHouseNotFound;
  index_.clear();
  if (!houseCode.empty()) {
    house_found_ = true;
    current_code_ = houseCode;
    house_status_ = kHouseFound;
  } else {
    // Drops a house code left over from an earlier check.
    CutCode(kStreet);
  }
  FillIndex();
  // The index is locked only when a found house also yields an index.
  index_read_only_ = house_found_ && !index_.empty();
}

void AddressFormModel::FillIndex() {
  index_.clear();
  // Looks from the house level upward and stops at the first answer other than "Нет". A house
  // without an index therefore takes its street's index, and a failed lookup ("") also ends the
  // search.
  for (int level = kHouseLevel; level >= 0; --level) {
    AnsiString index = lookups_.Index(current_code_, level);
    if (index != address::kNo) {
      index_ = std::move(index);
      return;
    }
  }
}

// --- what the user does ----------------------------------------------------------

void AddressFormModel::SetNonResident(bool ticked) {
  // Ignored while the switch is disabled or hidden, and when the state is already the requested
  // one.
  if (!non_resident_enabled_ || !non_resident_visible_ || non_resident_ == ticked) return;
  non_resident_ = ticked;
  ApplyResidentSwitch();
}

void AddressFormModel::SetFilter(int level, std::string_view text) {
  LevelState& lv = Level(level);
  if (!FilterEnabled() || lv.filter == text) return;
  // Kept as typed, so that a space between two words survives the typing;
  // the lists and the stored filter use it trimmed.
  lv.filter = AnsiString(text);
  Refresh(level);
}

void AddressFormModel::ChooseEntry(int level, int index) {
  Select(level, index);
  Changed(level);
}

void AddressFormModel::TypeText(int level, std::string_view text) {
  // Ignored for a fixed list. The next level is then refreshed with no chosen parent, so it ends
  // up empty.
  if (LevelStyle(level) != Style::FreeText) return;
  LevelState& lv = Level(level);
  lv.text = AnsiString(text);
  lv.index = -1;
  Changed(level);
}

void AddressFormModel::SetManual(int level, bool ticked) {
  if (level < kFirstManual) throw std::out_of_range("address level " + std::to_string(level) + " has no manual entry");
  LevelState& lv = Level(level);
  if (lv.manual == ticked) return;
  lv.manual = ticked;
  // Ticking a level ticks every deeper level, and unticking a level unticks the levels above it
  // down to level 3. Each cascade stops at the first level already in the requested state.
  if (ticked) {
    CutCode(level - 1);
    lv.type_name.clear();
    lv.text.clear();
    lv.index = -1;
    lv.filter.clear();
    if (level < kLevels) SetManual(level + 1, true);
    // The house was checked on the code just cut: check it again.
    CheckHouse();
  } else if (level > kFirstManual) {
    SetManual(level - 1, false);
  }
}

void AddressFormModel::ChooseCountry(int index) {
  countries_.SetItemIndex(index);
  // Index -1 clears the text as well.
  country_text_ = index >= 0 ? countries_.ItemText(index) : AnsiString();
}

void AddressFormModel::TypeCountry(std::string_view text) {
  if (country_style_ != Style::FreeText) return;
  countries_.SetItemIndex(-1);
  country_text_ = AnsiString(text);
}

void AddressFormModel::SetHouse(std::string_view text) {
  // Each house setter returns early on an unchanged value, so the house is checked only when
  // something actually changed.
  if (house_ == text) return;
  house_ = AnsiString(text);
  CheckHouse();
}

void AddressFormModel::SetBuildingKind(bool building) {
  if (building_ == building) return;
  building_ = building;
  CheckHouse();
}

void AddressFormModel::SetBuildingNumber(std::string_view text) {
  if (building_number_ == text) return;
  building_number_ = AnsiString(text);
  CheckHouse();
}

void AddressFormModel::SetIndex(std::string_view text) {
  // Ignored while the index is locked by a found house.
  if (!index_read_only_) index_ = AnsiString(text);
}

void AddressFormModel::Confirm() {
  if (address_ == nullptr) throw std::logic_error("the address form was not prepared");
  TStrings& list = *address_;
  const auto put = [&list](const std::string& name, const AnsiString& value) { list.Add(name + "=" + value); };
  // The list is rewritten from scratch. A country with no selection is written with id -1, filters
  // are written trimmed, and manual flags are written only for levels 3 to 5.
  list.Clear();
  put(address::kKladrCode, current_code_);
  put(address::kResident, non_resident_ ? address::kNo : address::kYes);
  put(address::kCountry, CountryText());
  const int country = countries_.ItemIndex();
  put(address::kCountryId, country >= 0 ? rtl::IntToStr(countries_.ItemValue(country)) : "-1");
  for (int level = 1; level <= kLevels; ++level) put(Part(level), Text(level));
  put(address::kHouse, house_);
  put(address::kBuildingKind, building_ ? address::kBuilding : address::kStructure);
  put(address::kBuildingNumber, building_number_);
  put(address::kFlat, flat_);
  put(address::kIndex, index_);
  // The list records a match with KLADR only when the house itself was found.
  put(address::kMatchesKladr, house_found_ ? address::kYes : address::kNo);
  for (int level = 1; level <= kLevels; ++level)
    put(address::kFilterPrefix + Part(level), rtl::Trim(Level(level).filter));
  for (int level = kFirstManual; level <= kLevels; ++level)
    put(address::kManualPrefix + Part(level), Level(level).manual ? address::kManualOn : address::kManualOff);
  outcome_ = Result::Ok;
}

}  // namespace vesk::kladr
