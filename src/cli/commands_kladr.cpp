// `vesk kladr`: the KLADR lookups on the global dictionary "КЛАДР" of the
// database, and the printed line of a separated address.

#include <CLI/CLI.hpp>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/output.h"
#include "cli/session.h"
#include "db/cursor/query.h"
#include "kladr/separated_address.h"
#include "rtl/ansi_string.h"
#include "rtl/string_list.h"
#include "api/error_codes.h"

using vesk::api::kOk;

namespace vesk::cli {

namespace {

// The dictionary name that failure messages point the user to.
constexpr const char* kDictionary = "КЛАДР";

// The global dictionaries the database registers, for a failure that looked
// for "КЛАДР" and found none.
std::string GlobalDictionaries(Session& s) {
  // Checked first, so a database without the registry table gets a plain sentence instead of a
  // query error.
  if (!s.HasTable("_vesk_global_dics_")) return "the database has no global dictionaries";
  int err = kOk;
  TADOQuery* q = s.Api().dbGetCursor(err, "select Dic_name from _vesk_global_dics_ where deleted=0 order by Dic_name", 1, 1);
  // Failures here turn into text, because this only builds part of another failure's message and
  // must not raise a different error.
  if (err != kOk) return "the global dictionaries cannot be listed";
  std::string names;
  // Names are quoted and joined by commas: dictionaries A and B give its global dictionaries: "A",
  // "B".
  for (q->First(); !q->Eof(); q->Next()) names += (names.empty() ? "\"" : ", \"") + q->FieldByName("Dic_name").AsString() + "\"";
  s.Api().dbCloseCursor(err, q);
  return names.empty() ? "the database has no global dictionaries" : "its global dictionaries: " + names;
}

// Code 6 (the KLADR tables are not found) says which dictionary was looked
// for and which there are; a lookup refused at a level without the value
// (the library gives no reason) says which levels have it.
void CheckLookup(Session& s, int err, const std::string& what, int level = -1, int levels = 0) {
  if (err == kOk) return;
  const std::string reason = s.Api().LastMessage();
  // A missing KLADR dictionary gets its own message: it names the dictionary the lookups read, the
  // command that creates it, and the dictionaries the database does have. The library's reason is
  // added in brackets when there is one.
  if (err == vesk::api::kKladrNotReady)
    throw CommandFailure{what + ": no usable KLADR dictionary: the lookups read the global dictionary \"" +
                             kDictionary + "\" (vesk global-dic create " + kDictionary + "); " + GlobalDictionaries(s) +
                             (reason.empty() ? "" : " (" + reason + ")"),
                         err};
  // The level hint needs three things: no reason from the library, a known level count (the
  // default 0 turns the hint off), and a level at or past that count. Example: "name" has 6
  // levels, so a code read at level 6 gets "known for levels 0 to 5 only". The -1 from
  // EffectiveLevel never triggers it.
  if (reason.empty() && levels > 0 && level >= levels)
    throw CommandFailure{what + ": the code is read at level " + std::to_string(level) + ", and this is known for levels 0 to " +
                             std::to_string(levels - 1) + " only (6 is a house, 5 a street)",
                         err};
  // Any other error goes through the session's usual Check with the given text.
  s.Check(err, what);
}

// The level the lookup reads CODE at: --level, else the code's own.
int EffectiveLevel(vesk_api_032& api, const std::string& code, int level) {
  // An explicit --level of 0 or more wins. The option's default of -1 means the level is asked
  // from the code.
  if (level >= 0) return level;
  int err = kOk;
  const int own = api.KLADR_Get_Level(err, code);
  // Gives -1 when the code's level cannot be read. That turns off the level hint in CheckLookup
  // instead of raising a second error.
  return err == kOk ? own : -1;
}

// A subcommand that prints one value the lookup reads for CODE, at --level
// (default: the code's own level).
using Lookup = std::function<std::string(vesk_api_032& api, int& err, const std::string& code, int level)>;

// Builds one value subcommand. levels is how many levels the lookup knows values for, and it is
// used only for the failure hint. On success the value is printed under the subcommand's name. The
// command is returned so the caller can add options such as --full.
CLI::App* AddValueCommand(CLI::App& kladr, GlobalOptions& g, const std::string& name, const std::string& help,
                          const std::string& what, int levels, Lookup lookup) {
  auto* command = kladr.add_subcommand(name, help);
  auto code = std::make_shared<std::string>();
  auto level = std::make_shared<int>(-1);
  command->add_option("code", *code, "KLADR code (13, 17 or 19 digits; shorter codes are padded with zeros)")
      ->required();
  command->add_option("--level", *level, "the level to read the code at, 0 to 6 (default: the code's own)");
  // lookup is moved into the callback. The shared pointers code and level keep the storage the
  // options write into alive.
  command->callback([&g, name, what, levels, lookup = std::move(lookup), code, level] {
    Session s(g);
    int err = kOk;
    // The lookup gets the raw --level, -1 included. EffectiveLevel is only worked out for a
    // failure message.
    const std::string value = lookup(s.Api(), err, *code, *level);
    if (err != kOk)
      CheckLookup(s, err, "reading the " + what + " of '" + *code + "' failed", EffectiveLevel(s.Api(), *code, *level),
                  levels);
    PrintValue(name, value, g.format);
  });
  return command;
}

void AddChildren(CLI::App& kladr, GlobalOptions& g) {
  auto* children = kladr.add_subcommand(
      "children", "the objects one level below CODE (\"\" for the regions): \"Нет\" with CODE first, then by name");
  auto code = std::make_shared<std::string>();
  auto level = std::make_shared<int>(-1);
  auto filter = std::make_shared<std::string>();
  auto bare = std::make_shared<bool>(false);
  children->add_option("code", *code, "the parent's KLADR code")->required();
  children->add_option("--level", *level,
                       "the parent's level, 0 to 4 (default: the code's own; 4 lists the streets of a settlement or "
                       "of a city without settlements)");
  children->add_option("--filter", *filter,
                       "the beginning of the name, letter case ignored; % and _ are wildcards");
  children->add_flag("--bare", *bare, "names without their abbreviations");
  children->callback([&g, code, level, filter, bare] {
    Session s(g);
    TStringList names, codes;
    int err = kOk;
    // Fills two parallel lists, where name i belongs to code i. !*bare asks for names with
    // abbreviations. The level count of 5 passed on failure matches parent levels 0 to 4.
    s.Api().KLADR_Get_Lists(err, &names, &codes, *code, *level, !*bare, *filter);
    if (err != kOk)
      CheckLookup(s, err, "listing the children of '" + *code + "' failed", EffectiveLevel(s.Api(), *code, *level), 5);
    Table t{{"name", "code"}, {}};
    // Rows pair the two lists by index.
    for (int i = 0; i < names.Count(); ++i) t.rows.push_back({Value::Text(names[i]), Value::Text(codes[i])});
    PrintTable(t, g.format);
  });
}

void AddLookups(CLI::App& kladr, GlobalOptions& g) {
  AddValueCommand(kladr, g, "name", "the object's name (\"Нет\" when there is none)", "name", 6,
                  [](vesk_api_032& api, int& err, const std::string& code, int level) {
                    return api.KLADR_Get_Name(err, code, level);
                  });
  // full is bound by add_flag on the returned command and read by the lambda at call time. The
  // parsed flag therefore reaches the lookup even though the lambda was built before the flag
  // existed.
  auto full = std::make_shared<bool>(false);
  AddValueCommand(kladr, g, "socr", "the object's abbreviation (\"Нет\" when there is none)", "abbreviation", 6,
                  [full](vesk_api_032& api, int& err, const std::string& code, int level) {
                    return api.KLADR_Get_Socr(err, code, level, *full);
                  })
      ->add_flag("--full", *full, "the full type name of SOCRBASE instead");
  // index passes 7 levels, so the level hint only fires for a level of 7 or more.
  AddValueCommand(kladr, g, "index", "the object's postal index (\"Нет\" when it has none; no climbing)", "index", 7,
                  [](vesk_api_032& api, int& err, const std::string& code, int level) {
                    return api.KLADR_Get_Index(err, code, level);
                  });
}

void AddHouse(CLI::App& kladr, GlobalOptions& g) {
  auto* house = kladr.add_subcommand(
      "house", "the DOMA code whose house list holds HOUSE on the street (exit code 3: not in KLADR)");
  auto street = std::make_shared<std::string>();
  auto number = std::make_shared<std::string>();
  house->add_option("street_code", *street, "the street's code (17 digits; a longer code is cut to its street)")
      ->required();
  house->add_option("house", *number, "the house number as written: 12, 12А, 8/2, 12к2, 12стр2")->required();
  house->callback([&g, street, number] {
    Session s(g);
    int err = kOk;
    const std::string code = s.Api().KLADR_Get_Dom_Code(err, *street, *number);
    // No level is passed, so a failure here never gets the level hint.
    CheckLookup(s, err, "looking up house '" + *number + "' failed");
    // A successful lookup that returns an empty code means the house is not listed. It exits with
    // the missing code instead of printing.
    if (code.empty())
      throw CommandFailure{"house '" + *number + "' of street '" + *street + "' is not in KLADR", kExitMissing};
    PrintValue("code", code, g.format);
  });
}

// The names a separated address list holds (letter case aside); an item of
// another name would be dropped from the printed line without a word.
std::vector<std::string> AddressItemNames() {
  namespace a = vesk::kladr::address;
  // The fixed item names, followed by two names for each part: one with the filter prefix and one
  // with the manual prefix.
  std::vector<std::string> names{a::kIndex,    a::kCountry,       a::kCountryId,       a::kRegion, a::kDistrict,
                                 a::kCity,     a::kSettlement,    a::kStreet,          a::kHouse,  a::kBuildingKind,
                                 a::kBuildingNumber, a::kFlat,    a::kKladrCode,       a::kResident,
                                 a::kMatchesKladr,   a::kButton};
  for (const char* part : a::kPartNames) {
    names.push_back(std::string(a::kFilterPrefix) + part);
    names.push_back(std::string(a::kManualPrefix) + part);
  }
  return names;
}

bool IsAddressItemName(const std::string& name) {
  // Both sides are compared trimmed and upper-cased, so letter case and surrounding spaces do not
  // matter. The list is rebuilt on each call.
  const std::string upper = vesk::rtl::UpperCase(vesk::rtl::Trim(name));
  for (const auto& known : AddressItemNames())
    if (vesk::rtl::UpperCase(known) == upper) return true;
  return false;
}

void AddAddress(CLI::App& kladr, GlobalOptions& g) {
  auto* address = kladr.add_subcommand(
      "address", "prints a separated address (NAME=VALUE items: Индекс, Государство, Регион, ... Квартира) as one line");
  auto items = std::make_shared<std::vector<std::string>>();
  address->add_option("items", *items, "NAME=VALUE items, names as the address form writes them")->required();
  address->callback([&g, items] {
    // The callback only checks and collects the items and then prints the address line.
    Session s(g, false);  // needs no database
    TStringList list;
    for (const std::string& item : *items) {
      // The name ends at the first '=', so a value may itself contain '=': "NAME=a=b" gives the
      // value "a=b". An item without any '=' is a usage error.
      const auto equals = item.find('=');
      if (equals == std::string::npos) throw CommandFailure{"'" + item + "' is not NAME=VALUE", kExitUsage};
      if (!IsAddressItemName(item.substr(0, equals))) {
        std::string known;
        // For an unknown name, the message lists every accepted name, separated by commas.
        for (const auto& name : AddressItemNames()) known += (known.empty() ? "" : ", ") + name;
        throw CommandFailure{"unknown address item name '" + item.substr(0, equals) + "'; the names are: " + known,
                             kExitUsage};
      }
      // The item is added untouched, including any spaces around the name.
      list.Add(item);
    }
    int err = kOk;
    const std::string text = s.Api().KLADR_Get_Print_Address_By_Separated(err, &list);
    if (err != vesk::api::kKladrNotReady) s.Check(err, "printing the address failed");  // printing needs no KLADR tables
    PrintValue("address", text, g.format);
  });
}

}  // namespace

// Registers "kladr". require_subcommand(1) makes a bare "kladr" a usage error. Subcommands are
// added in the order children, name, socr, index, house, address.
void AddKladrCommands(CLI::App& app, GlobalOptions& g) {
  auto* kladr = app.add_subcommand("kladr", "KLADR lookups on the global dictionary \"КЛАДР\"");
  kladr->require_subcommand(1);
  AddChildren(*kladr, g);
  AddLookups(*kladr, g);
  AddHouse(*kladr, g);
  AddAddress(*kladr, g);
}

}  // namespace vesk::cli
