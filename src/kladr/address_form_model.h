#pragma once

// The address entry form ("КЛАДР", TKLADR_FORM) without its window: the five
// level lists (region, district, city, settlement, street) with their filters,
// type names and manual switches, the country, the resident switch, the house
// check against the house table, the postal index, and what the form writes
// back into the separated address list. The Qt view shows it and forwards the
// user's actions; KLADR_Try_Address_to_KLADR and the tests drive it without a
// screen.
//
//   ApiAddressLookups lookups(api);
//   AddressFormModel form(lookups);
//   form.Prepare(address, true);
//   form.ChooseEntry(3, 1);   // the first city after "Нет"
//   form.SetHouse("12");
//   form.Confirm();           // rewrites `address`
//
// Levels are numbered as KLADR numbers them: 1 region .. 5 street. A change
// at one level rebuilds every deeper level; the house check and the index
// always work on the current code.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "rtl/ansi_string.h"
#include "rtl/string_list.h"
#include "ui/memory_controls.h"

class TCustomComboBox;

namespace vesk::kladr {

// What the form asks of the KLADR lookups. The API binds these to its KLADR
// operations on the KLADR connection; each answers as they do: "" on a
// failure, "Нет" where nothing is known, lists left empty when they fail.
class AddressLookups {
 public:
  virtual ~AddressLookups() = default;

  // True when the KLADR tables were found, so that lookups can run.
  virtual bool Available() = 0;
  // Every abbreviation (SCNAME) of the abbreviations table, in table order.
  virtual std::vector<AnsiString> Abbreviations() = 0;
  // The children of `code` at `level` whose names start with `filter`, as
  // display texts with abbreviations and their codes, "Нет" and the parent first.
  virtual void Children(const AnsiString& code, int level, const AnsiString& filter, TStringList& names,
                        TStringList& codes) = 0;
  virtual AnsiString Name(const AnsiString& code, int level) = 0;
  // The full type name of the object (e.g. «Улица»).
  virtual AnsiString TypeName(const AnsiString& code, int level) = 0;
  virtual AnsiString Index(const AnsiString& code, int level) = 0;
  virtual AnsiString HouseCode(const AnsiString& streetCode, const AnsiString& house) = 0;
  // The code brought to a level (deeper digits zeroed, cut to the level's length).
  virtual AnsiString CodeByLevel(const AnsiString& code, int level) = 0;
  // Fills `combo` with the countries: full name, numeric code as the item's
  // value. False when the countries cannot be read (the combo is then unchanged).
  virtual bool FillCountries(TCustomComboBox& combo) = 0;
};

class AddressFormModel {
 public:
  enum class Result { Open, Ok, Cancel };
  // How a field takes its value: from its list only, typed with the list as a
  // drop-down, or typed without a list.
  enum class Style { FixedList, FreeText, ListLess };

  static constexpr int kLevels = 5;
  // The colour (a Windows colour, 0x00BBGGRR: light peach) of a filter that
  // needs more letters before its list fills; Edit15 has it at design time.
  static constexpr std::uint32_t kTintColor = 14543103;
  // The country combo's tag while the countries are not loaded.
  static constexpr int kCountriesNotLoaded = -100;
  static constexpr std::intptr_t kRussiaCode = 643;
  static constexpr const char* kRussiaName = "Российская Федерация";
  static constexpr const char* kCaption = "КЛАДР";
  static constexpr const char* kHouseFound = "Дом найден в КЛАДР";
  static constexpr const char* kHouseNotFound = "Дом не найден в КЛАДР";
  static constexpr const char* kEnterHouse = "Введите номер дома";

  explicit AddressFormModel(AddressLookups& lookups);
  AddressFormModel(const AddressFormModel&) = delete;
  AddressFormModel& operator=(const AddressFormModel&) = delete;

  // Reads the list into the form; `allowNonResident` enables the resident
  // switch. The list is kept and rewritten by Confirm.
  void Prepare(TStrings& address, bool allowNonResident);

  // What the user does.
  void SetNonResident(bool ticked);  // "Не резидент"
  void SetFilter(int level, std::string_view text);
  void ChooseEntry(int level, int index);           // an entry of a level list
  void TypeText(int level, std::string_view text);  // a free-text level field
  void SetManual(int level, bool ticked);           // "Ввести вручную", levels 3 to 5
  void ChooseCountry(int index);
  void TypeCountry(std::string_view text);
  void SetHouse(std::string_view text);
  void SetBuildingKind(bool building);  // "Корпус" (true) or "Строение"
  void SetBuildingNumber(std::string_view text);
  void SetFlat(std::string_view text) { flat_ = AnsiString(text); }
  void SetIndex(std::string_view text);
  // "Ок" and Enter: rewrites the list with everything the form shows.
  void Confirm();
  // "Отмена" and Esc: the list stays as it was.
  void Cancel() { outcome_ = Result::Cancel; }
  Result Outcome() const { return outcome_; }

  // What the view shows. Levels are 1 to 5.
  bool NonResident() const { return non_resident_; }
  bool NonResidentEnabled() const { return non_resident_enabled_; }
  bool NonResidentVisible() const { return non_resident_visible_; }

  const TStringList& Entries(int level) const { return Level(level).names; }
  const TStringList& Codes(int level) const { return Level(level).codes; }
  // Grows whenever the level's entries are replaced, so a view re-reads them only then.
  int EntriesVersion(int level) const { return Level(level).version; }
  int Selected(int level) const { return Level(level).index; }
  // The field's text: the chosen entry of a fixed list, else what was typed.
  AnsiString Text(int level) const;
  Style LevelStyle(int level) const;
  const AnsiString& Filter(int level) const { return Level(level).filter; }
  bool FilterEnabled() const { return !non_resident_; }
  bool FilterTinted(int level) const { return Level(level).tinted; }
  const AnsiString& TypeName(int level) const { return Level(level).type_name; }
  bool Manual(int level) const;

  const vesk::ui::MemoryComboBox& Countries() const { return countries_; }
  AnsiString CountryText() const;
  Style CountryStyle() const { return country_style_; }
  bool CountryEnabled() const { return country_enabled_; }
  int CountryTag() const { return country_tag_; }

  const AnsiString& House() const { return house_; }
  bool Building() const { return building_; }
  const AnsiString& BuildingNumber() const { return building_number_; }
  const AnsiString& Flat() const { return flat_; }
  const AnsiString& Index() const { return index_; }
  bool IndexReadOnly() const { return index_read_only_; }
  const AnsiString& HouseStatus() const { return house_status_; }
  bool HouseFound() const { return house_found_; }
  const AnsiString& CurrentCode() const { return current_code_; }

 private:
  struct LevelState {
    AnsiString filter;
    bool tinted = false;
    TStringList names;
    TStringList codes;
    int version = 0;
    int index = -1;
    AnsiString text;  // the typed text of a free-text field
    AnsiString type_name;
    bool manual = false;
  };

  LevelState& Level(int level);
  const LevelState& Level(int level) const;
  void PrepareLevel(int level, const AnsiString& code);
  void ApplyResidentSwitch();
  void RestoreCountry();
  void SelectCountryByCode(std::intptr_t code);
  void Refresh(int level);
  void Changed(int level) { Refresh(level + 1); }
  void Select(int level, int index);
  void ClearLevel(int level);
  void CutCode(int level);
  void CheckHouse();
  void FillIndex();

  AddressLookups& lookups_;
  TStrings* address_ = nullptr;
  std::vector<AnsiString> abbreviations_;
  std::array<LevelState, kLevels> levels_;

  bool non_resident_ = false;
  bool non_resident_enabled_ = true;
  bool non_resident_visible_ = true;

  vesk::ui::MemoryComboBox countries_;
  AnsiString country_text_;
  Style country_style_ = Style::ListLess;
  bool country_enabled_ = false;
  int country_tag_ = kCountriesNotLoaded;

  AnsiString house_;
  bool building_ = true;
  AnsiString building_number_;
  AnsiString flat_;
  AnsiString index_;
  bool index_read_only_ = false;
  AnsiString house_status_ = kEnterHouse;
  bool house_found_ = false;
  AnsiString current_code_;
  Result outcome_ = Result::Open;
};

}  // namespace vesk::kladr
