// Database commands: init, sql, gen.

#include <CLI/CLI.hpp>
#include <cstdio>

#include "cli/commands.h"
#include "cli/host_schema_sql.h"
#include "cli/output.h"
#include "db/connection.h"
#include "db/cursor/query.h"
#include "rtl/ansi_string.h"

namespace vesk::cli {

namespace {

bool ReturnsRows(const std::string& sql) {
  const std::string t = vesk::rtl::UpperCase(vesk::rtl::Trim(sql));
  for (const char* word : {"SELECT", "WITH", "PRAGMA", "VALUES", "EXPLAIN"})
    if (t.rfind(word, 0) == 0) return true;
  return false;
}

}  // namespace

bool InitDatabase(Session& s) {
  auto& api = s.Api();
  int err = 0;
  TStringList tables;
  api.dbGetConnection(err)->GetTableNames(tables);
  if (tables.IndexOf("_vesk_calcs_") >= 0) return false;
  api.dbExecuteQueryGO(err, kHostSchemaSql);
  s.Check(err, "creating the host schema failed");
  return true;
}

void AddDbCommands(CLI::App& app, GlobalOptions& g) {
  auto* init = app.add_subcommand("init", "create a workstation database: the host's shared schema");
  init->callback([&g] {
    Session s(g);
    PrintValue("result", InitDatabase(s) ? "created the host schema" : "already a workstation database", g.format);
  });

  auto* sql = app.add_subcommand("sql", "run a statement through the library");
  auto statement = std::make_shared<std::string>();
  sql->add_option("statement", *statement, "the statement")->required();
  sql->callback([&g, statement] {
    Session s(g);
    auto& api = s.Api();
    int err = 0;
    if (ReturnsRows(*statement)) {
      TADOQuery* q = api.dbGetCursor(err, *statement, 1, 1);
      s.Check(err, "the statement failed");
      const Table t = TableFromCursor(*q);
      api.dbCloseCursor(err, q);
      PrintTable(t, g.format);
    } else {
      const int rows = api.dbExecuteQuery(err, *statement);
      s.Check(err, "the statement failed");
      PrintValue("rows_affected", std::to_string(rows), g.format);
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
    int err = 0;
    const int id = s.Api().dbGenerateId(err, *name);
    s.Check(err, "drawing from generator " + *name + " failed");
    PrintValue("id", std::to_string(id), g.format);
  });
  auto* create = gen->add_subcommand("create", "create a generator");
  create->add_option("name", *name)->required();
  create->add_option("--start", *start, "first number");
  create->add_option("--step", *step, "increment");
  create->callback([&g, name, start, step] {
    Session s(g);
    int err = 0;
    s.Api().dbCreateGenerator(err, *name, *start, *step);
    if (err == 2) throw CommandFailure{"generator " + *name + " exists already", 2};
    s.Check(err, "creating generator " + *name + " failed");
  });
  auto* drop = gen->add_subcommand("drop", "delete a generator");
  drop->add_option("name", *name)->required();
  drop->callback([&g, name] {
    Session s(g);
    int err = 0;
    s.Api().dbDeleteGenerator(err, *name);
    s.Check(err, "deleting generator " + *name + " failed");
  });
}

}  // namespace vesk::cli
