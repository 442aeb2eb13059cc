// Stored services: variables, memos, the file store, calculations.

#include <CLI/CLI.hpp>
#include <cstdio>
#include <iostream>
#include <iterator>

#include "cli/commands.h"
#include "cli/output.h"
#include "db/cursor/query.h"
#include "db/sql/sql_text.h"
#include "api/error_codes.h"

using vesk::api::kOk;

namespace vesk::cli {

namespace {

// Holds the six scope ids that a var subcommand passes to vrGetVariable or vrSetVariable. Each id
// starts at 0, and the var help says that all zeros name the global scope.
struct Scope {
  int module = 0, product = 0, partner = 0, rabMesto = 0, kategoriya = 0, metaData = 0;
};

// Binds each option straight to its field of the given Scope, so CLI11 writes the parsed value
// there. An option left out keeps the field's 0.
void AddScopeOptions(CLI::App* sub, Scope& scope) {
  sub->add_option("--module-id", scope.module, "scope: module id");
  sub->add_option("--product-id", scope.product, "scope: product id");
  sub->add_option("--partner-id", scope.partner, "scope: partner id");
  sub->add_option("--rab-mesto-id", scope.rabMesto, "scope: workplace id");
  sub->add_option("--kategoriya-id", scope.kategoriya, "scope: category id");
  sub->add_option("--meta-data-id", scope.metaData, "scope: metadata version id");
}

void AddVarCommands(CLI::App& app, GlobalOptions& g) {
  auto* var = app.add_subcommand("var", "variables of a scope (all ids 0: global)");
  var->require_subcommand(1);
  // The values live in shared_ptrs because the callbacks run after this function has returned. get
  // and set share one Scope and one name, which works because require_subcommand(1) lets exactly
  // one of them run.
  auto scope = std::make_shared<Scope>();
  auto name = std::make_shared<std::string>();
  auto value = std::make_shared<std::string>();

  auto* get = var->add_subcommand("get", "read a variable");
  get->add_option("name", *name)->required();
  AddScopeOptions(get, *scope);
  // The Session is opened inside the callback, so the database is reached only when the subcommand
  // actually runs. err starts at kOk, the API call writes its status into it, and s.Check judges
  // it.
  get->callback([&g, scope, name] {
    Session s(g);
    int err = kOk;
    // The ids go in the order module, product, partner, workplace, category, metadata version, the
    // same order as the Scope fields.
    const AnsiString v = s.Api().vrGetVariable(err, *name, scope->module, scope->product, scope->partner,
                                               scope->rabMesto, scope->kategoriya, scope->metaData);
    s.Check(err, "reading variable " + *name + " failed");
    PrintValue(*name, v, g.format);
  });

  auto* set = var->add_subcommand("set", "write a variable");
  set->add_option("name", *name)->required();
  set->add_option("value", *value)->required();
  AddScopeOptions(set, *scope);
  set->callback([&g, scope, name, value] {
    Session s(g);
    int err = kOk;
    // Takes the value after the name, and then the scope ids in the same order as for reading.
    s.Api().vrSetVariable(err, *name, *value, scope->module, scope->product, scope->partner, scope->rabMesto,
                          scope->kategoriya, scope->metaData);
    s.Check(err, "writing variable " + *name + " failed");
  });
}

void AddMemoCommands(CLI::App& app, GlobalOptions& g) {
  auto* memo = app.add_subcommand("memo", "internal memos: texts of any length");
  memo->require_subcommand(1);
  // get and set share this default table name, and capture_default_str shows it in the help.
  auto table = std::make_shared<std::string>("_vesk_internal_memo_");
  auto id = std::make_shared<int>(0);
  auto text = std::make_shared<std::string>();

  auto* get = memo->add_subcommand("get", "read a memo");
  get->add_option("id", *id)->required();
  get->add_option("--table", *table, "memo table")->capture_default_str();
  get->callback([&g, table, id] {
    Session s(g);
    int err = kOk;
    // An empty memo keeps no rows either: both read as "no such memo" here.
    const std::string missing = "memo " + std::to_string(*id) + " does not exist in " + *table;
    // The name is checked before it is pasted into SQL text. A name starting with '[' goes through
    // UnquoteSqlSection only for the HasTable lookup, while the count query keeps the name as
    // written.
    vesk::db::CheckIdentifier(*table);
    const std::string stored = table->front() == '[' ? vesk::db::UnquoteSqlSection(*table) : *table;
    // A missing table ends with kExitMissing before any query runs, so it never surfaces as an SQL
    // error.
    if (!s.HasTable(stored)) throw CommandFailure{missing, kExitMissing};
    // Counting the rows first means get never prints an empty text for an id that has no rows.
    if (s.Count("select count(*) from " + *table + " where memo_id=" + std::to_string(*id), "reading memo failed") == 0)
      throw CommandFailure{missing + " (or its text is empty)", kExitMissing};
    AnsiString t;
    // true selects reading, and the text comes back through t.
    s.Api().dbReadWriteInternalMemo(err, t, *id, true, *table);
    s.Check(err, "reading memo " + std::to_string(*id) + " failed");
    PrintValue("text", t, g.format);
  });

  auto* set = memo->add_subcommand("set", "write a memo (id 0: a new one; text \"-\": standard input)");
  set->add_option("id", *id)->required();
  set->add_option("text", *text)->required();
  set->add_option("--table", *table, "memo table")->capture_default_str();
  set->callback([&g, table, id, text] {
    Session s(g);
    int err = kOk;
    AnsiString t = *text;
    // A text of "-" is replaced by all of standard input up to end of file, so `memo set 0 -`
    // stores piped text.
    if (t == "-") t.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    // The call receives a local copy of the id, and whatever value that copy holds afterwards is
    // printed. The help says id 0 means a new memo.
    int memoId = *id;
    s.Api().dbReadWriteInternalMemo(err, t, memoId, false, *table);
    s.Check(err, "writing memo failed");
    PrintValue("memo_id", Value::Integer(memoId), g.format);
  });
}

void AddFileCommands(CLI::App& app, GlobalOptions& g) {
  auto* file = app.add_subcommand("file", "the file store");
  file->require_subcommand(1);
  auto path = std::make_shared<std::string>();
  // path, id and system are shared by put, get and rm; id is a long to match the file store's row
  // ids.
  auto id = std::make_shared<long>(0);
  auto system = std::make_shared<bool>(false);

  auto* put = file->add_subcommand("put", "store a file (a new row, or replace --id)");
  put->add_option("path", *path)->required();
  put->add_option("--id", *id, "row to replace");
  put->add_flag("--system", *system, "a system file: deleting only marks it");
  put->callback([&g, path, id, system] {
    // The local file is checked before a Session is opened, so a bad path fails without reaching
    // the database.
    RequireFile(*path);
    Session s(g);
    int err = kOk;
    // When --id is left out, id stays 0, which the help describes as a new row. The returned row
    // id is what gets printed.
    const long stored = s.Api().dbAddUpdateFileToStore(err, *path, *id, *system, nullptr);
    s.Check(err, "storing " + *path + " failed");
    PrintValue("id", Value::Integer(stored), g.format);
  });

  auto* get = file->add_subcommand("get", "write a stored file to PATH (a folder keeps the stored name)");
  get->add_option("id", *id)->required();
  get->add_option("path", *path)->required();
  get->callback([&g, path, id] {
    namespace fs = std::filesystem;
    // A path counts as a folder when it already is one or ends in '/'. For example, "out/" that
    // does not exist yet still counts as a folder, so RequireFolder checks "out" itself, while
    // "out/a.txt" checks its parent "out".
    const bool isFolder = fs::is_directory(*path) || path->back() == '/';
    const fs::path folder = isFolder ? fs::path(*path) : fs::absolute(*path).parent_path();
    RequireFolder(folder.string());
    Session s(g);
    // An unknown id ends with kExitMissing before anything is written.
    RequireStoredFile(s, *id);
    int err = kOk;
    // The last argument is true when PATH names a file. It is false for a folder, where the help
    // says the stored name is kept.
    s.Api().dbSaveFileFromStore(err, *id, *path, !isFolder);
    s.Check(err, "reading stored file " + std::to_string(*id) + " failed");
  });

  auto* ls = file->add_subcommand("ls", "list the stored files");
  ls->callback([&g] {
    Session s(g);
    int err = kOk;
    TADOQuery* q = s.Api().dbGetCursor(
        err, "select id, File_name, File_size, system, deleted from _Vesk_File_Store_ order by id", 1, 1);
    s.Check(err, "listing the file store failed");
    // The rows are copied into a Table, the cursor is closed, and only then is anything printed.
    // Rows come in id order.
    const Table t = TableFromCursor(*q);
    s.Api().dbCloseCursor(err, q);
    PrintTable(t, g.format);
  });

  auto* rm = file->add_subcommand("rm", "delete a stored file (system files are only marked)");
  rm->add_option("id", *id)->required();
  rm->callback([&g, id] {
    Session s(g);
    int err = kOk;
    // Checking existence first gives an unknown id the kExitMissing exit before the delete call.
    RequireStoredFile(s, *id);
    s.Api().dbDeleteFileFromStore(err, *id);
    s.Check(err, "deleting stored file " + std::to_string(*id) + " failed");
  });
}

void AddCalcCommands(CLI::App& app, GlobalOptions& g) {
  auto* calc = app.add_subcommand("calc", "calculation records (the module is --module)");
  calc->require_subcommand(1);
  // new takes no options of its own; the calc help says the module comes from --module.
  auto* created = calc->add_subcommand("new", "insert an empty calculation for the module");
  created->callback([&g] {
    Session s(g);
    int err = kOk;
    const long id = s.Api().dbInsert_Empty_Calc(err);
    s.Check(err, "inserting a calculation failed");
    PrintValue("calc_id", Value::Integer(id), g.format);
  });
  auto calcId = std::make_shared<int>(0);
  auto status = std::make_shared<std::string>();
  auto* st = calc->add_subcommand("status", "read a calculation's status, or set it with --set");
  st->add_option("calc_id", *calcId)->required();
  st->add_option("--set", *status, "the status text to set");
  st->callback([&g, calcId, status] {
    Session s(g);
    int err = kOk;
    RequireCalculation(s, *calcId);
    // An empty status means read only, so giving --set "" behaves like leaving --set out.
    if (!status->empty()) {
      s.Api().Raschet_Set_Status_t(err, *calcId, *status);
      s.Check(err, "setting the status failed");
    }
    // The status is read back after any set, so the printed value is what is stored.
    const AnsiString text = s.Api().Raschet_Get_Status_t(err, *calcId);
    s.Check(err, "reading the status failed");
    PrintValue("status", text, g.format);
  });
}

}  // namespace

void RequireStoredFile(Session& s, long id) {
  // The || short-circuits: when the table is missing, the count query never runs. Both cases throw
  // with kExitMissing. This function sits outside the anonymous namespace, so other files can link
  // to it.
  if (!s.HasTable("_Vesk_File_Store_") ||
      s.Count("select count(*) from _Vesk_File_Store_ where id=" + std::to_string(id),
              "looking up stored file " + std::to_string(id) + " failed") == 0)
    throw CommandFailure{"stored file " + std::to_string(id) + " does not exist", kExitMissing};
}

void RequireCalculation(Session& s, int calcId) {
  // Works the same way as RequireStoredFile, for _vesk_calcs_. The || skips the count when the
  // table is missing, and both cases exit with kExitMissing.
  if (!s.HasTable("_vesk_calcs_") ||
      s.Count("select count(*) from _vesk_calcs_ where id=" + std::to_string(calcId),
              "looking up calculation " + std::to_string(calcId) + " failed") == 0)
    throw CommandFailure{"calculation " + std::to_string(calcId) + " does not exist", kExitMissing};
}

// Registers the four command groups in a fixed order: var, memo, file, calc.
void AddStoreCommands(CLI::App& app, GlobalOptions& g) {
  AddVarCommands(app, g);
  AddMemoCommands(app, g);
  AddFileCommands(app, g);
  AddCalcCommands(app, g);
}

}  // namespace vesk::cli
