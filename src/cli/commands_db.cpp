// Database commands: init, sql, gen.

#include <CLI/CLI.hpp>
#include <cstdio>

#include "cli/commands.h"
#include "cli/host_schema_sql.h"
#include "cli/output.h"
#include "db/connection.h"
#include "db/cursor/query.h"
#include "db/db_error.h"
#include "db/sql/jet_sql.h"
#include "db/sql/sql_dialect.h"
#include "db/sql/sql_text.h"
#include "rtl/ansi_string.h"
#include "rtl/date_time.h"
#include "schema/internal_tables.h"
#include "api/error_codes.h"

using vesk::api::kOk;

namespace vesk::cli {

namespace {

// Whether the statement gives rows, as the library prepares it: a make-table
// SELECT ... INTO gives none, a PARAMETERS clause hides no query. A statement
// that does not prepare is left to run, which reports why.
bool ReturnsRows(vesk_api_032& api, const std::string& sql) {
  int err = 0;
  TADOConnection* conn = api.dbGetConnection(err);
  // Without a connected connection the statement counts as giving no rows and goes down the
  // executing path, which reports the problem.
  if (err != 0 || conn == nullptr || !conn->Connected()) return false;
  try {
    // Prepares the statement after the same table-name substitution that executing applies. It has
    // rows exactly when the prepared statement exposes columns.
    return !conn->driver().Prepare(api.dbReplaseSpravochnikTablesInString(sql))->Columns().empty();
  } catch (const vesk::db::DbError&) {
    return false;
  }
}

// A --param value as the type its PARAMETERS declaration names.
Variant ParameterValue(const vesk::db::JetParameter& p, const std::string& text) {
  // The type is lowercased and cut at '(', so "Decimal(10,2)" matches "decimal" and "TEXT(50)"
  // becomes "text".
  const std::string type = vesk::rtl::LowerCase(p.type.substr(0, p.type.find('(')));
  const auto fail = [&] {
    return CommandFailure{"--param " + p.name + ": '" + text + "' is not a value of type " + p.type, kExitUsage};
  };
  for (const char* t : {"long", "integer", "int", "short", "smallint", "byte", "counter", "autoincrement"})
    if (type == t) {
      if (auto n = vesk::rtl::TryStrToInt64(text)) return Variant(*n);
      throw fail();
    }
  for (const char* t : {"double", "single", "float", "real", "currency", "money", "decimal", "numeric", "ieeedouble"})
    if (type == t) {
      // The locale's decimal separator is tried first, then '.', so "3.5" is accepted even where
      // the separator is a comma.
      auto n = vesk::rtl::TryStrToFloat(text, vesk::rtl::FormatSettings().DecimalSeparator);
      if (!n) n = vesk::rtl::TryStrToFloat(text, '.');
      if (n) return Variant(*n);
      throw fail();
    }
  for (const char* t : {"datetime", "date", "time", "timestamp"})
    if (type == t) {
      if (auto d = vesk::rtl::TryStrToDateTime(text)) return Variant(*d);
      throw fail();
    }
  for (const char* t : {"bit", "yesno", "logical", "boolean"})
    if (type == t) {
      const std::string v = vesk::rtl::LowerCase(text);
      // True becomes -1 and false 0, both as 64-bit integers.
      if (v == "true" || v == "yes" || v == "-1" || v == "1") return Variant(std::int64_t{-1});
      if (v == "false" || v == "no" || v == "0") return Variant(std::int64_t{0});
      throw fail();
    }
  // A type not in these lists (text, for instance) is passed as the string given.
  return Variant(text);
}

// The values of the statement's PARAMETERS names, in their positions, from
// NAME=VALUE options.
std::vector<Variant> ParameterValues(const std::string& sql, const std::vector<std::string>& options) {
  const std::vector<vesk::db::JetParameter> declared = vesk::db::JetParameters(sql);
  std::vector<Variant> values(declared.size());
  std::vector<bool> given(declared.size());
  for (const std::string& option : options) {
    const std::size_t eq = option.find('=');
    if (eq == std::string::npos) throw CommandFailure{"--param takes NAME=VALUE, not '" + option + "'", kExitUsage};
    const std::string name = option.substr(0, eq);
    // Names are matched case-insensitively. If a name is repeated, the later option overwrites the
    // earlier value.
    std::size_t i = 0;
    while (i < declared.size() && !vesk::rtl::SameText(declared[i].name, name)) ++i;
    if (i == declared.size())
      throw CommandFailure{"--param " + name + ": the statement's PARAMETERS declares no such name", kExitUsage};
    values[i] = ParameterValue(declared[i], option.substr(eq + 1));
    given[i] = true;
  }
  // Every declared parameter must receive a value; the first one missing is named in the usage
  // failure.
  for (std::size_t i = 0; i < declared.size(); ++i)
    if (!given[i])
      throw CommandFailure{"the statement's parameter " + declared[i].name + " has no value (--param " +
                               declared[i].name + "=...)",
                           kExitUsage};
  return values;
}

}  // namespace

// The presence of _vesk_calcs_ is taken to mean that the host schema exists, so the schema script
// runs only when that table is missing.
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
    // Only missing tables are created. Entries marked as scripts go through dbExecuteQueryGO, the
    // others are run as one statement.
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
  // When both parts are made, this gives "created the host's shared schema and the library's
  // tables".
  return "created " + (made.size() == 2 ? made[0] + " and " + made[1] : made[0]);
}

void AddDbCommands(CLI::App& app, GlobalOptions& g) {
  auto* init = app.add_subcommand("init", "create a workstation database: the host's shared schema");
  init->callback([&g] {
    // The create flag is set in g before the Session is built from it.
    g.database.create = true;
    Session s(g);
    const std::string made = InitDatabase(s);
    PrintValue("result", made.empty() ? "already a workstation database" : made, g.format);
  });

  auto* sql = app.add_subcommand("sql", "run a statement through the library");
  // Shared pointers keep the option storage alive after AddDbCommands returns, for the callback to
  // read.
  auto statement = std::make_shared<std::string>();
  auto params = std::make_shared<std::vector<std::string>>();
  sql->add_option("statement", *statement, "the statement")->required();
  sql->add_option("--param", *params, "NAME=VALUE: a value for a name the statement's PARAMETERS declares");
  sql->callback([&g, statement, params] {
    // Parameters are parsed before the Session is made, so a --param usage error stops before any
    // database work.
    const std::vector<Variant> values = ParameterValues(*statement, *params);
    Session s(g);
    auto& api = s.Api();
    int err = kOk;
    if (ReturnsRows(api, *statement)) {
      // With parameter values the cursor is not opened here. It is opened below only after its
      // parameters are assigned.
      TADOQuery* q = api.dbGetCursor(err, *statement, 1, values.empty() ? 1 : 0);
      s.Check(err, "the statement failed");
      if (!values.empty()) {
        q->Parameters() = values;
        try {
          q->Open();
        } catch (const vesk::db::DbError& e) {
          // The cursor is closed before the failure is thrown.
          api.dbCloseCursor(err, q);
          throw CommandFailure{std::string("the statement failed: ") + e.what(), vesk::api::kFailed};
        }
      }
      const Table t = TableFromCursor(*q);
      api.dbCloseCursor(err, q);
      PrintTable(t, g.format);
    } else if (!values.empty()) {
      TADOConnection* conn = api.dbGetConnection(err);
      s.Check(err, "the statement failed");
      int rows = 0;
      try {
        rows = conn->Execute(api.dbReplaseSpravochnikTablesInString(*statement), values);
      } catch (const vesk::db::DbError& e) {
        throw CommandFailure{std::string("the statement failed: ") + e.what(), vesk::api::kFailed};
      }
      PrintValue("rows_affected", Value::Integer(rows), g.format);
    } else {
      const int rows = api.dbExecuteQuery(err, *statement);
      s.Check(err, "the statement failed");
      PrintValue("rows_affected", Value::Integer(rows), g.format);
    }
  });

  auto* gen = app.add_subcommand("gen", "named id generators");
  gen->require_subcommand(1);
  // name is shared by next, create and drop. require_subcommand(1) lets only one of them run per
  // call.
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
    // Rejected before a Session is opened, so nothing touches the database.
    if (*step == 0) throw CommandFailure{"--step 0: the generator would give the same number forever", kExitUsage};
    Session s(g);
    int err = kOk;
    s.Api().dbCreateGenerator(err, *name, *start, *step);
    // An existing generator is reported with the library's own error code as the exit code.
    if (err == vesk::api::kGeneratorExists) throw CommandFailure{"generator " + *name + " exists already", err};
    s.Check(err, "creating generator " + *name + " failed");
  });
  auto* drop = gen->add_subcommand("drop", "delete a generator");
  drop->add_option("name", *name)->required();
  drop->callback([&g, name] {
    Session s(g);
    // Existence is checked first: a missing generator table, or no row with this Table_name, exits
    // with kExitMissing before anything is deleted.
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
