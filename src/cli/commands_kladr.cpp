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
#include "rtl/string_list.h"

namespace vesk::cli {

namespace {

// Code 6 (the KLADR tables are not found) says what to do about it.
void CheckLookup(Session& s, int err, const std::string& what) {
  if (err == 6)
    throw CommandFailure{what + ": the database has no usable KLADR dictionary \"КЛАДР\" (" + s.Api().LastMessage() +
                             ")",
                         err};
  s.Check(err, what);
}

// A subcommand that prints one value the lookup reads for CODE, at --level
// (default: the code's own level).
using Lookup = std::function<std::string(vesk_api_032& api, int& err, const std::string& code, int level)>;

CLI::App* AddValueCommand(CLI::App& kladr, GlobalOptions& g, const std::string& name, const std::string& help,
                          const std::string& what, Lookup lookup) {
  auto* command = kladr.add_subcommand(name, help);
  auto code = std::make_shared<std::string>();
  auto level = std::make_shared<int>(-1);
  command->add_option("code", *code, "KLADR code (13, 17 or 19 digits; shorter codes are padded with zeros)")
      ->required();
  command->add_option("--level", *level, "the level to read the code at, 0 to 6 (default: the code's own)");
  command->callback([&g, name, what, lookup = std::move(lookup), code, level] {
    Session s(g);
    int err = 0;
    const std::string value = lookup(s.Api(), err, *code, *level);
    CheckLookup(s, err, "reading the " + what + " of '" + *code + "' failed");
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
    int err = 0;
    s.Api().KLADR_Get_Lists(err, &names, &codes, *code, *level, !*bare, *filter);
    CheckLookup(s, err, "listing the children of '" + *code + "' failed");
    Table t{{"name", "code"}, {}};
    for (int i = 0; i < names.Count(); ++i) t.rows.push_back({Value::Text(names[i]), Value::Text(codes[i])});
    PrintTable(t, g.format);
  });
}

void AddLookups(CLI::App& kladr, GlobalOptions& g) {
  AddValueCommand(kladr, g, "name", "the object's name (\"Нет\" when there is none)", "name",
                  [](vesk_api_032& api, int& err, const std::string& code, int level) {
                    return api.KLADR_Get_Name(err, code, level);
                  });
  auto full = std::make_shared<bool>(false);
  AddValueCommand(kladr, g, "socr", "the object's abbreviation (\"Нет\" when there is none)", "abbreviation",
                  [full](vesk_api_032& api, int& err, const std::string& code, int level) {
                    return api.KLADR_Get_Socr(err, code, level, *full);
                  })
      ->add_flag("--full", *full, "the full type name of SOCRBASE instead");
  AddValueCommand(kladr, g, "index", "the object's postal index (\"Нет\" when it has none; no climbing)", "index",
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
    int err = 0;
    const std::string code = s.Api().KLADR_Get_Dom_Code(err, *street, *number);
    CheckLookup(s, err, "looking up house '" + *number + "' failed");
    if (code.empty())
      throw CommandFailure{"house '" + *number + "' of street '" + *street + "' is not in KLADR", kExitMissing};
    PrintValue("code", code, g.format);
  });
}

void AddAddress(CLI::App& kladr, GlobalOptions& g) {
  auto* address = kladr.add_subcommand(
      "address", "prints a separated address (NAME=VALUE items: Индекс, Государство, Регион, ... Квартира) as one line");
  auto items = std::make_shared<std::vector<std::string>>();
  address->add_option("items", *items, "NAME=VALUE items, names as the address form writes them")->required();
  address->callback([&g, items] {
    Session s(g, false);  // needs no database
    TStringList list;
    for (const std::string& item : *items) {
      if (item.find('=') == std::string::npos)
        throw CommandFailure{"'" + item + "' is not NAME=VALUE", 1};
      list.Add(item);
    }
    int err = 0;
    const std::string text = s.Api().KLADR_Get_Print_Address_By_Separated(err, &list);
    if (err != 6) s.Check(err, "printing the address failed");  // 6: no KLADR tables, which printing needs not
    PrintValue("address", text, g.format);
  });
}

}  // namespace

void AddKladrCommands(CLI::App& app, GlobalOptions& g) {
  auto* kladr = app.add_subcommand("kladr", "KLADR lookups on the global dictionary \"КЛАДР\"");
  kladr->require_subcommand(1);
  AddChildren(*kladr, g);
  AddLookups(*kladr, g);
  AddHouse(*kladr, g);
  AddAddress(*kladr, g);
}

}  // namespace vesk::cli
