// The metadata registry and its scripts, simple dictionaries, daily backup.

#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "cli/commands.h"
#include "cli/output.h"
#include "db/cursor/query.h"
#include "db/sql/sql_text.h"
#include "rtl/replacing_file.h"
#include "api/error_codes.h"

using vesk::api::kOk;

namespace vesk::cli {

// Fails with kExitUsage when no --module is given, and with kExitMissing when the current metadata
// id is zero or negative. Otherwise it returns the session's API unchanged, for commands that need
// a module's metadata version.
vesk_api_032& ModuleApi(Session& s) {
  // The session opened the module's object and refused a module that does not exist.
  const int module = s.Options().moduleId;
  if (module == 0) throw CommandFailure{"give --module: the command works on a module's metadata version", kExitUsage};
  int err = kOk;
  if (s.Api().dbGetCurrentMetaDataID(err) <= 0)
    throw CommandFailure{"module " + std::to_string(module) + " has no metadata version (its versiya_meta_data names "
                             "no row of _vesk_meta_data_)",
                         kExitMissing};
  return s.Api();
}

namespace {

// err is checked before q is touched. The rows are copied into a Table and the cursor is closed
// before anything is printed, so output is never read from an open cursor.
void PrintCursor(Session& s, TADOQuery* q, int err, const std::string& what, Format format) {
  s.Check(err, what);
  const Table t = TableFromCursor(*q);
  s.Api().dbCloseCursor(err, q);
  PrintTable(t, format);
}

void AddRegistryCommands(CLI::App& app, GlobalOptions& g) {
  auto* meta = app.add_subcommand("meta", "the metadata registry of a module (--module) and table scripts");
  meta->require_subcommand(1);
  // The same table string feeds both "register" and "script". Because meta requires exactly one
  // subcommand, only one of them ever fills it.
  auto table = std::make_shared<std::string>();

  auto* reg = meta->add_subcommand("register", "register a table and its columns in the module's metadata version");
  auto calcIdColumn = std::make_shared<std::string>();
  auto dictionary = std::make_shared<bool>(false);
  reg->add_option("table", *table)->required();
  reg->add_option("--calc-id-column", *calcIdColumn, "the column that links a row to a calculation");
  reg->add_flag("--dictionary", *dictionary, "a dictionary table (stored per metadata version)");
  reg->callback([&g, table, calcIdColumn, dictionary] {
    Session s(g);
    vesk_api_032* api = &ModuleApi(s);
    int err = kOk;
    // On failure the API's last message is appended and its error code becomes the exit code.
    api->Internal_Generate_Simple_Meta_Data(err, *table, *calcIdColumn, *dictionary);
    if (err != kOk) throw CommandFailure{"registering " + *table + " failed: " + api->LastMessage(), err};
    // The new table's id is read back by name from the non-deleted rows of the current metadata
    // version. The name is quoted with QuoteText so quotes in it cannot end the SQL string.
    const int id = api->dbGetIntFromQuery(
        err,
        "select id from _vesk_meta_data_tables_ where deleted=0 and id_meta_data=" +
            std::to_string(api->dbGetCurrentMetaDataID(err)) + " and table_name=" + vesk::db::QuoteText(*table),
        0);
    PrintValue("table_id", std::to_string(id), g.format);
  });

  auto* script = meta->add_subcommand("script", "a table's create, indexes or insert script, one statement a line");
  auto kind = std::make_shared<std::string>();
  script->add_option("kind", *kind, "create, indexes or insert")
      ->required()
      ->check(CLI::IsMember({"create", "indexes", "insert"}));
  script->add_option("table", *table)->required();
  auto out = std::make_shared<std::string>();
  script->add_option("--out", *out, "the file to write (made only when the script is whole; default: standard output)");
  script->callback([&g, kind, table, out] {
    // A relative --out is made absolute first. For example, "x.sql" is checked against the current
    // folder, and a missing folder fails before the session opens.
    if (!out->empty()) RequireFolder(std::filesystem::absolute(*out).parent_path().string());
    Session s(g);
    vesk_api_032& api = s.Api();
    TStringList lines;
    int err = kOk;
    AnsiString column;
    // IsMember guarantees that exactly one of these three calls runs. The indexes script returns
    // no column, so column stays empty for it.
    if (*kind == "create") column = api.Internal_Generate_Create_Table_Script(err, *table, &lines);
    if (*kind == "indexes") api.Internal_Generate_Indexes_Table_Script(err, *table, &lines);
    if (*kind == "insert") column = api.Internal_Generate_Insert_Data_Table_Script(err, *table, &lines);
    if (err != kOk) {
      const std::string reason = api.LastMessage();
      // The failing column is named only when the generator returned one, and the API's reason
      // only when it is not empty. For example, "the create script of T failed at column C (its
      // type has no script form): reason".
      throw CommandFailure{"the " + *kind + " script of " + *table + " failed" +
                               (column.empty() ? "" : " at column " + column + " (its type has no script form)") +
                               (reason.empty() ? "" : ": " + reason),
                           err};
    }
    // Lines reach standard output only after the whole script was generated without error.
    if (out->empty()) {
      for (const auto& line : lines.Lines()) std::printf("%s\n", line.c_str());
      return;
    }
    // The script is written to the ReplacingFile's own path. The inner block closes the stream
    // before Commit, and a failed flush throws before Commit is reached, so *out is only produced
    // from a whole script.
    vesk::rtl::ReplacingFile file(*out);
    {
      std::ofstream stream(file.Path(), std::ios::binary | std::ios::trunc);
      for (const auto& line : lines.Lines()) stream << line << '\n';
      if (!stream.flush()) throw CommandFailure{"cannot write " + *out, kExitToolError};
    }
    file.Commit();
  });
}

void AddDicCommands(CLI::App& app, GlobalOptions& g) {
  auto* dic = app.add_subcommand("dic", "simple dictionaries: catalogs of texts in namespaces");
  dic->require_subcommand(1);
  auto name = std::make_shared<std::string>();
  auto nameSpace = std::make_shared<std::string>();
  // id and link are shared by the catalog and value subcommands; only one of them runs per
  // invocation.
  auto id = std::make_shared<int>(0);
  auto link = std::make_shared<int>(0);

  auto* catalog = dic->add_subcommand("catalog", "dictionaries");
  catalog->require_subcommand(1);
  auto* catAdd = catalog->add_subcommand("add", "add a dictionary (exit code 4: it exists; its id is printed)");
  catAdd->add_option("name", *name)->required();
  catAdd->add_option("--namespace", *nameSpace, "namespace")->required();
  catAdd->callback([&g, name, nameSpace] {
    Session s(g);
    int err = kOk;
    const int catalogId = s.Api().dbSimpleDic_AddDicCatalog(err, *name, *nameSpace);
    // On a duplicate the existing catalog's id is printed first, and s.Check then still fails with
    // the duplicate code, as the subcommand's help describes.
    if (err == kOk || err == vesk::api::kDuplicateCatalog) PrintValue("catalog_id", std::to_string(catalogId), g.format);
    s.Check(err, "adding dictionary " + *name + " failed");
  });
  auto* catList = catalog->add_subcommand("list", "list the dictionaries (of --namespace)");
  catList->add_option("--namespace", *nameSpace, "namespace");
  catList->callback([&g, nameSpace] {
    Session s(g);
    s.Api().Internal_SimpleDic_CheckAndCreateShema(false);
    int err = kOk;
    // An empty --namespace adds no filter, so every namespace is listed. A given one is quoted
    // into the SQL with QuoteText.
    const std::string where = nameSpace->empty() ? "" : " and namespace=" + vesk::db::QuoteText(*nameSpace);
    TADOQuery* q = s.Api().dbGetCursor(
        err, "select [id],[name],namespace from _Vesk_simple_dic_catalog_ where deleted=0" + where + " order by [id]",
        1, 1);
    PrintCursor(s, q, err, "listing the dictionaries failed", g.format);
  });
  auto* catDelete = catalog->add_subcommand("delete", "mark a dictionary deleted");
  catDelete->add_option("id", *id)->required();
  catDelete->add_option("--namespace", *nameSpace, "namespace")->required();
  catDelete->callback([&g, id, nameSpace] {
    Session s(g);
    int err = kOk;
    s.Api().dbSimpleDic_DeleteDicCatalog(err, *id, *nameSpace);
    s.Check(err, "deleting dictionary " + std::to_string(*id) + " failed");
  });

  auto* value = dic->add_subcommand("value", "values of a dictionary");
  value->require_subcommand(1);
  auto text = std::make_shared<std::string>();
  auto check = std::make_shared<bool>(false);
  auto keep = std::make_shared<int>(0);
  auto* valAdd = value->add_subcommand("add", "add a value (exit code 3 with --check: it exists; its id is printed)");
  valAdd->add_option("catalog_id", *id)->required();
  valAdd->add_option("text", *text)->required();
  valAdd->add_option("--link", *link, "the caller's link number")->capture_default_str();
  valAdd->add_flag("--check", *check, "refuse a duplicate text of the same link");
  valAdd->callback([&g, id, text, link, check] {
    Session s(g);
    int err = kOk;
    const int valueId = s.Api().dbSimpleDic_AddValue(err, *text, *id, *link, *check);
    // As for catalogs, a duplicate refused by --check still prints the existing value's id before
    // s.Check fails.
    if (err == kOk || err == vesk::api::kDuplicateValue) PrintValue("value_id", std::to_string(valueId), g.format);
    s.Check(err, "adding the value failed");
  });
  auto* valList = value->add_subcommand("list", "list a dictionary's values by text");
  // anyLink starts true, and `each` runs once for every --link given and clears it. "--link 0"
  // therefore filters on link 0, while leaving --link out passes kAnySimpleDicLink.
  auto anyLink = std::make_shared<bool>(true);
  valList->add_option("catalog_id", *id)->required();
  valList->add_option("--link", *link, "only this link (default: every link)")->each([anyLink](const std::string&) {
    *anyLink = false;
  });
  valList->add_option("--keep", *keep, "also list this value when it is deleted");
  valList->callback([&g, id, link, keep, anyLink] {
    Session s(g);
    int err = kOk;
    // keep stays 0 when --keep is not given.
    TADOQuery* q = s.Api().dbSimpleDic_GetQuery(err, *id, *keep, *anyLink ? vesk_api_001::kAnySimpleDicLink : *link);
    PrintCursor(s, q, err, "listing the values failed", g.format);
  });
  auto* valDelete = value->add_subcommand("delete", "mark a value deleted");
  valDelete->add_option("id", *id)->required();
  valDelete->callback([&g, id] {
    Session s(g);
    int err = kOk;
    s.Api().dbSimpleDic_DeleteValue(err, *id);
    s.Check(err, "deleting value " + std::to_string(*id) + " failed");
  });
}

void AddBackupCommand(CLI::App& app, GlobalOptions& g) {
  auto* backup = app.add_subcommand("backup", "today's copy of the embedded database in FOLDER, keeping --keep copies");
  auto folder = std::make_shared<std::string>();
  auto keep = std::make_shared<int>(0);
  backup->add_option("folder", *folder)->required();
  backup->add_option("--keep", *keep, "copies to keep (0: do nothing)")->required();
  backup->callback([&g, folder, keep] {
    // The folder is checked before the session opens. What --keep 0 does is left to
    // dbDoDayBackUpCopy; the option's help says it does nothing.
    RequireFolder(*folder);
    Session s(g);
    int err = kOk;
    s.Api().dbDoDayBackUpCopy(err, *folder, *keep);
    s.Check(err, "the backup failed");
  });
}

}  // namespace

// Registers the meta, dic and backup command groups directly on the top-level app.
void AddMetaCommands(CLI::App& app, GlobalOptions& g) {
  AddRegistryCommands(app, g);
  AddDicCommands(app, g);
  AddBackupCommand(app, g);
}

}  // namespace vesk::cli
