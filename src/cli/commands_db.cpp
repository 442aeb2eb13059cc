// Database commands: init, sql, gen.

#include <CLI/CLI.hpp>
#include <cstdio>

#include "cli/commands.h"
#include "cli/host_schema_sql.h"
#include "cli/output.h"
#include "db/connection.h"
#include "db/cursor/query.h"
#include "db/sql/sql_text.h"
#include "rtl/ansi_string.h"
#include "schema/internal_tables.h"
#include "api/error_codes.h"

using vesk::api::kOk;

namespace vesk::cli {

namespace {

bool ReturnsRows(const std::string& sql) {
  const std::string t = vesk::rtl::UpperCase(vesk::rtl::Trim(sql));
  for (const char* word : {"SELECT", "WITH", "PRAGMA", "VALUES", "EXPLAIN"})
    if (t.rfind(word, 0) == 0) return true;
  return false;
}

}  // namespace

std::string InitDatabase(Session& s) {
  auto& api = s.Api();
  int err = kOk;
  std::vector<std::string> made;
  if (!s.HasTable("_vesk_calcs_")) {
    api.dbExecuteQueryGO(err, kHostSchemaSql);
    s.Check(err, "creating the host schema failed");
    made.push_back("the host's shared schema");
  }
  // The library's own tables too (the creation texts it uses on first use),
  // so that no later command meets one missing.
  namespace schema = vesk::schema;
  const struct {
    const char* table;
    std::string creation;
    bool script;
  } internal[] = {
      {"_Vesk_Generators_", std::string(schema::kGeneratorsCreate), false},
      {"_Vesk_File_Store_", std::string(schema::kFileStoreCreate), false},
      {"_Vesk_Variables_", schema::VariablesScript(), true},
      {"_vesk_internal_memo_", schema::MemoTableCreate("_vesk_internal_memo_"), false},
      {"_Vesk_simple_dic_catalog_", schema::SimpleDicScript(), true},
      {"_Vesk_QR_Forms_Settings_", schema::QrFormsSettingsScript(), true},
      {"_Vesk_Excel_Forms_Masks_", schema::ExcelFormsMasksScript(), true},
  };
  std::size_t internalMade = 0;
  for (const auto& t : internal) {
    if (s.HasTable(t.table)) continue;
    if (t.script)
      api.dbExecuteQueryGO(err, t.creation);
    else
      api.dbExecuteQuery(err, t.creation);
    s.Check(err, std::string("creating ") + t.table + " failed");
    ++internalMade;
  }
  if (internalMade > 0) made.push_back("the library's tables");
  if (made.empty()) return {};
  return "created " + (made.size() == 2 ? made[0] + " and " + made[1] : made[0]);
}

void AddDbCommands(CLI::App& app, GlobalOptions& g) {
  auto* init = app.add_subcommand("init", "create a workstation database: the host's shared schema");
  init->callback([&g] {
    g.database.create = true;
    Session s(g);
    const std::string made = InitDatabase(s);
    PrintValue("result", made.empty() ? "already a workstation database" : made, g.format);
  });

  auto* sql = app.add_subcommand("sql", "run a statement through the library");
  auto statement = std::make_shared<std::string>();
  sql->add_option("statement", *statement, "the statement")->required();
  sql->callback([&g, statement] {
    Session s(g);
    auto& api = s.Api();
    int err = kOk;
    if (ReturnsRows(*statement)) {
      TADOQuery* q = api.dbGetCursor(err, *statement, 1, 1);
      s.Check(err, "the statement failed");
      const Table t = TableFromCursor(*q);
      api.dbCloseCursor(err, q);
      PrintTable(t, g.format);
    } else {
      const int rows = api.dbExecuteQuery(err, *statement);
      s.Check(err, "the statement failed");
      PrintValue("rows_affected", Value::Integer(rows), g.format);
    }
  });

  auto* gen = app.add_subcommand("gen", "named id generators");
  gen->require_subcommand(1);
  auto name = std::make_shared<std::string>();
  auto start = std::make_shared<long>(1);
  auto step = std::make_shared<long>(1);
  auto* next = gen->add_subcommand("next", "draw the next number");
  next->add_option("name", *name)->required();
  next->callback([&g, name] {
    Session s(g);
    int err = kOk;
    // The library makes a missing generator on first use (start 1, step 1);
    // a mistyped name should not pass unnoticed. The draw itself tells
    // whether it made the generator: a look beforehand would let two
    // processes drawing at once both say so.
    bool created = false;
    const int id = s.Api().dbGenerateId(err, *name, created);
    s.Check(err, "drawing from generator " + *name + " failed");
    if (created) std::fprintf(stderr, "vesk: generator %s did not exist; it was created (start 1, step 1)\n", name->c_str());
    PrintValue("id", Value::Integer(id), g.format);
  });
  auto* create = gen->add_subcommand("create", "create a generator");
  create->add_option("name", *name)->required();
  create->add_option("--start", *start, "first number");
  create->add_option("--step", *step, "increment (not 0)");
  create->callback([&g, name, start, step] {
    if (*step == 0) throw CommandFailure{"--step 0: the generator would give the same number forever", kExitUsage};
    Session s(g);
    int err = kOk;
    s.Api().dbCreateGenerator(err, *name, *start, *step);
    if (err == vesk::api::kGeneratorExists) throw CommandFailure{"generator " + *name + " exists already", err};
    s.Check(err, "creating generator " + *name + " failed");
  });
  auto* drop = gen->add_subcommand("drop", "delete a generator");
  drop->add_option("name", *name)->required();
  drop->callback([&g, name] {
    Session s(g);
    if (!s.HasTable("_Vesk_Generators_") ||
        s.Count("select count(*) from _Vesk_Generators_ where Table_name=" + vesk::db::QuoteText(*name),
                "looking up generator " + *name + " failed") == 0)
      throw CommandFailure{"generator " + *name + " does not exist", kExitMissing};
    int err = kOk;
    s.Api().dbDeleteGenerator(err, *name);
    s.Check(err, "deleting generator " + *name + " failed");
  });
}

}  // namespace vesk::cli
