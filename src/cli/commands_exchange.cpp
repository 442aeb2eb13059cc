// Module versions, pilots and the XML exchange of calculations.

#include <CLI/CLI.hpp>
#include <pugixml.hpp>

#include <filesystem>
#include <memory>
#include <sstream>

#include "cli/commands.h"
#include "cli/output.h"
#include "db/cursor/query.h"
#include "rtl/date_time.h"
#include "api/error_codes.h"

using vesk::api::kOk;

namespace vesk::cli {

namespace {

// The pilot list is loaded by child objects only: the session's module
// object is one; without --module, a child for module 0.
std::unique_ptr<vesk_api_032> ChildApi(Session& s) {
  // With --module set, this returns null and the caller uses the session's own object. Otherwise
  // it makes a child of the session object for module 0.
  if (s.Options().moduleId != 0) return nullptr;
  return std::make_unique<vesk_api_032>(0, &s.Api(), false, HostCallback(), nullptr, nullptr);
}

void AddModuleCommands(CLI::App& app, GlobalOptions& g) {
  auto* module = app.add_subcommand("module", "module versions of products");
  module->require_subcommand(1);

  auto* actual = module->add_subcommand("actual", "the module valid for a product and partner at a date");
  auto product = std::make_shared<std::string>();
  auto partner = std::make_shared<std::string>();
  auto date = std::make_shared<std::string>();
  actual->add_option("product", *product, "product name")->required();
  actual->add_option("partner", *partner, "partner name (none: modules for every partner)");
  actual->add_option("--date", *date, "the date, dd.mm.yyyy (default: now)");
  actual->callback([&g, product, partner, date] {
    Session s(g);
    // Without --date the current moment is used. A date that does not parse is a usage error.
    TDateTime when = vesk::rtl::Now();
    if (!date->empty()) {
      const auto parsed = vesk::rtl::TryStrToDateTime(*date);
      if (!parsed) throw CommandFailure{"not a date: " + *date + " (dd.mm.yyyy)", kExitUsage};
      when = *parsed;
    }
    int err = kOk;
    const int id = s.Api().Internal_GetActualModuleId(err, *product, *partner, when);
    s.Check(err, "no module");
    // An id of 0 or below after a successful call means no module matched. It is reported with the
    // missing exit code instead of a printed value.
    if (id <= 0) throw CommandFailure{"no module of \"" + *product + "\" is valid at that date", kExitMissing};
    PrintValue("module_id", std::to_string(id), g.format);
  });

  auto* compare = module->add_subcommand("compare", "compare two version texts: -1, 0 or 1");
  auto a = std::make_shared<std::string>();
  auto b = std::make_shared<std::string>();
  compare->add_option("a", *a)->required();
  compare->add_option("b", *b)->required();
  compare->callback([&g, a, b] {
    // The comparison needs no database, hence false as the session's second argument. The printed
    // order is the API's result unchanged.
    Session s(g, false);
    PrintValue("order", std::to_string(s.Api().Internal_Compare_Versions(*a, *b)), g.format);
  });

  auto* pilot = app.add_subcommand("pilot", "the status of a pilot feature: 0 off, 1 or 2 on");
  auto name = std::make_shared<std::string>();
  pilot->add_option("name", *name)->required();
  pilot->callback([&g, name] {
    Session s(g);
    // child lives until the callback ends, as long as api may refer to it.
    auto child = ChildApi(s);
    vesk_api_032& api = child ? *child : s.Api();
    int err = kOk;
    // The status is printed as the number Pilot_Get_Status returns.
    PrintValue("status", std::to_string(api.Pilot_Get_Status(err, *name)), g.format);
  });
}

void AddXmlCommands(CLI::App& app, GlobalOptions& g) {
  auto* xml = app.add_subcommand("xml", "calculation data as XML");
  xml->require_subcommand(1);

  auto* save = xml->add_subcommand("save", "the first row of a query as an XML element <row>");
  auto statement = std::make_shared<std::string>();
  auto filter = std::make_shared<std::string>();
  save->add_option("statement", *statement)->required();
  save->add_option("--filter", *filter, "fields between #, EXCLUDE inverts (default: every field)");
  save->callback([&g, statement, filter] {
    Session s(g);
    int err = kOk;
    TADOQuery* q = s.Api().dbGetCursor(err, *statement, 1, 1);
    s.Check(err, "the query failed");
    pugi::xml_document doc;
    pugi::xml_node row = doc.append_child("row");
    // Emptiness is read before the cursor is closed. The cursor is closed before either failure is
    // raised, so no path leaves it open. closeErr keeps a close failure from overwriting the
    // save's err.
    const bool empty = q->IsEmpty();
    if (!empty) s.Api().XML_Save_Query_Row(err, row, q, *filter);
    int closeErr = kOk;
    s.Api().dbCloseCursor(closeErr, q);
    if (empty) throw CommandFailure{"the query gives no row", kExitMissing};
    s.Check(err, "saving the row failed");
    std::ostringstream out;
    // The document is saved with a two-space indent and no XML declaration, so the output is the
    // bare <row> element.
    doc.save(out, "  ", pugi::format_default | pugi::format_no_declaration);
    std::fputs(out.str().c_str(), stdout);
  });

  auto* send = xml->add_subcommand("send", "hand an XML file to this user's running host");
  auto file = std::make_shared<std::string>();
  send->add_option("file", *file)->required();
  send->callback([&g, file] {
    RequireFile(*file);
    Session s(g, false);
    int err = kOk;
    s.Api().Analyse_and_Load_XML_f(err, std::filesystem::absolute(*file).string());
    s.Check(err, "sending failed");
    // A call that reports success can still say in its last message that no host listened. That
    // text is searched for and turned into exit code 3.
    const bool heard = s.Api().LastMessage().find("хост не слушает") == std::string::npos;
    if (!heard) throw CommandFailure{"no host of this user is listening", 3};
    PrintValue("sent", std::filesystem::absolute(*file).string(), g.format);
  });
}

}  // namespace

// Registers the module, pilot and xml commands on app.
void AddExchangeCommands(CLI::App& app, GlobalOptions& g) {
  AddModuleCommands(app, g);
  AddXmlCommands(app, g);
}

}  // namespace vesk::cli
