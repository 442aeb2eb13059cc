// DBF import, global dictionaries and table copying.

#include <CLI/CLI.hpp>
#include <filesystem>
#include <memory>

#include "cli/commands.h"
#include "cli/output.h"
#include "cli/session.h"
#include "cli/terminal_progress.h"
#include "db/connection_kinds.h"
#include "db/cursor/query.h"
#include "rtl/ansi_string.h"
#include "ui/ui_services.h"
#include "api/error_codes.h"

using vesk::api::kOk;

namespace vesk::cli {

namespace {

// Registers "dbf import". Each option writes into a string held by a shared_ptr that the callback
// captures. CLI11 fills bound options through the reference after this function has returned, so
// the captured pointers keep that storage alive. g is captured by reference, so the GlobalOptions
// must outlive parsing and the callback.
void AddDbfImport(CLI::App& app, GlobalOptions& g) {
  auto* dbf = app.add_subcommand("dbf", "DBF tables");
  // require_subcommand(1) makes exactly one subcommand mandatory, so "dbf" given alone is a usage
  // error.
  dbf->require_subcommand(1);
  auto* import = dbf->add_subcommand("import", "import the DBF tables of a folder as dictionary tables");
  auto folder = std::make_shared<std::string>();
  auto table = std::make_shared<std::string>();
  auto prefix = std::make_shared<std::string>();
  auto dictionary = std::make_shared<std::string>();
  auto msDriver = std::make_shared<bool>(false);
  import->add_option("folder", *folder)->required();
  import->add_option("--table", *table, "one table (default: every .dbf of the folder)");
  import->add_option("--prefix", *prefix, "target names become PREFIX_name");
  import->add_option("--dictionary", *dictionary, "a global dictionary (default: the dictionaries of --module)");
  import->add_flag("--ms-driver", *msDriver, "read through the \"DBF_MS\" kind");
  import->callback([&g, folder, table, prefix, dictionary, msDriver] {
    // The folder is checked before a Session is built, so a wrong path fails without opening the
    // database.
    RequireFolder(*folder);
    Session s(g);
    vesk_api_032& api = s.Api();  // with --module, module dictionaries go to its metadata version
    // The terminal UI services stay installed until the callback returns, so they cover the whole
    // import call.
    vesk::ui::ScopedUiServices terminal(std::make_unique<TerminalUi>());
    int err = kOk;
    api.Internal_Load_Dics_From_DBF(err, *folder, *table, *prefix, *dictionary, *msDriver);
    // The failure keeps the API's error code as the command's code and appends the API's last
    // message to the folder name.
    if (err != kOk) throw CommandFailure{"importing " + *folder + " failed: " + api.LastMessage(), err};
  });
}

void AddGlobalDic(CLI::App& app, GlobalOptions& g) {
  auto* dic = app.add_subcommand("global-dic", "global dictionaries shared by every module");
  dic->require_subcommand(1);
  auto* list = dic->add_subcommand("list", "the global dictionaries and their tables");
  // Registers "global-dic list". It prints one row per dictionary and table pair read from the two
  // registry tables.
  list->callback([&g] {
    Session s(g);
    int err = kOk;
    // The left join keeps a dictionary with no live tables as a single row with an empty table
    // name. Deleted rows of either table are left out. Ordering by id and then by table name keeps
    // each dictionary's tables together.
    TADOQuery* q = s.Api().dbGetCursor(
        err,
        "select d.[id], d.Dic_name, d.db_name, t.Table_Name from _vesk_global_dics_ d left join "
        "_vesk_global_dics_tables_ t on t.id_dic=d.[id] and t.deleted=0 where d.deleted=0 order by d.[id], t.Table_Name",
        1, 1);
    s.Check(err, "listing the global dictionaries failed");
    // The rows are copied into a Table before the cursor is closed, and only the copy is printed.
    const Table t = TableFromCursor(*q);
    s.Api().dbCloseCursor(err, q);
    PrintTable(t, g.format);
  });
  auto* create = dic->add_subcommand("create", "register a global dictionary (exit code 255: it exists)");
  auto name = std::make_shared<std::string>();
  auto file = std::make_shared<std::string>();
  create->add_option("name", *name)->required();
  create->add_option("--db-file", *file, "its own database in the system folder (embedded kind only)");
  // The name is required. --db-file is passed empty when not given.
  create->callback([&g, name, file] {
    Session s(g);
    int err = kOk;
    s.Api().glDic_Create_Empty_DB(err, *name, *file);
    s.Check(err, "creating the global dictionary " + *name + " failed");
  });
}

void AddCopyTable(CLI::App& app, GlobalOptions& g) {
  auto* copy = app.add_subcommand("copy", "copying tables");
  copy->require_subcommand(1);
  auto* table = copy->add_subcommand("table", "re-create a table in another embedded database and copy its rows");
  auto source = std::make_shared<std::string>();
  auto where = std::make_shared<std::string>();
  auto toDb = std::make_shared<std::string>();
  auto as = std::make_shared<std::string>();
  table->add_option("source_table", *source)->required();
  table->add_option("--where", *where, "the condition of the rows to copy");
  table->add_option("--to-db", *toDb, "the target database file")->required();
  table->add_option("--as", *as, "the target table's name (default: the source's)");
  // The callback checks for a self-copy, opens its own connection to the target file, then copies
  // through the session's API object.
  table->callback([&g, source, where, toDb, as] {
    Session s(g);
    // The copy drops the target table first: onto itself it would lose the
    // rows it is about to read. Refused before anything is touched.
    std::error_code ec;
    // equivalent with an error code returns false instead of throwing when the --to-db file does
    // not exist yet, so a new target file passes. An empty DatabaseFile skips the check. Example:
    // the session file and --to-db name the same file, the source is "Clients" and --as is
    // "clients". SameText matches the two names and the copy is refused. An empty --as counts as
    // the source's name.
    if (!s.DatabaseFile().empty() && std::filesystem::equivalent(s.DatabaseFile(), *toDb, ec) &&
        (as->empty() || vesk::rtl::SameText(*as, *source)))
      throw CommandFailure{"copying " + *source + " onto itself: give --as another name or --to-db another file",
                           kExitUsage};
    // The target is a separate API object with no parent. It gets its own connection string for
    // the --to-db file in the Access dialect and is connected before any copying starts.
    vesk_api_032 target(0, nullptr, false, HostCallback(), nullptr, nullptr);
    int err = kOk;
    target.SetConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + *toDb, vesk::db::kDialectAccess);
    target.dbConnect(err);
    if (err != kOk) throw CommandFailure{"opening " + *toDb + " failed: " + target.LastMessage(), err};
    vesk::ui::ScopedUiServices terminal(std::make_unique<TerminalUi>());
    // A non-empty --where gets the keyword prepended, so "--where id>5" becomes "where id>5". An
    // empty --where passes an empty condition, and --as is passed as given, empty included.
    s.Api().Internal_Copy_Table_From_API_to_API(err, &s.Api(), *source, where->empty() ? "" : "where " + *where,
                                                &target, *as, true);
    s.Check(err, "copying " + *source + " failed");
  });
}

}  // namespace

// Registers dbf, global-dic and copy as top-level commands of app.
void AddDictionaryCommands(CLI::App& app, GlobalOptions& g) {
  AddDbfImport(app, g);
  AddGlobalDic(app, g);
  AddCopyTable(app, g);
}

}  // namespace vesk::cli
