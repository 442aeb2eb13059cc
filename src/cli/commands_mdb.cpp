// import-mdb: an Access workstation's file moved into the session's database.

#include <CLI/CLI.hpp>

#include "api/error_codes.h"
#include "cli/commands.h"
#include "cli/output.h"
#include "cli/session.h"
#include "cli/terminal_progress.h"
#include "db/connection.h"
#include "db/db_error.h"
#include "db/mdb/mdb_file.h"
#include "store/mdb_import.h"
#include "ui/ui_services.h"

namespace vesk::cli {

namespace {

// Splits on commas and trims spaces (not tabs) from each piece, dropping empty pieces. The `<=`
// makes the loop visit the piece after the last comma; find's npos is clamped to size. Tracing "A,
// ,B": "A" is kept, then " " trims to empty and is dropped, then "B" is kept, and start passes the
// size. An empty list yields an empty vector.
std::vector<std::string> SplitTables(const std::string& list) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start <= list.size()) {
    const std::size_t comma = std::min(list.find(',', start), list.size());
    std::string name = list.substr(start, comma - start);
    while (!name.empty() && name.front() == ' ') name.erase(0, 1);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    // Dropping empty names means "A,,B" or a trailing comma adds no blank table name.
    if (!name.empty()) out.push_back(name);
    start = comma + 1;
  }
  return out;
}

// The per-table table is always printed first. The checksum column shows "MISMATCH" in capitals so
// it stands out among the "match" rows.
void PrintResult(const vesk::store::MdbImportResult& r, Format format) {
  Table tables;
  tables.columns = {"table", "rows_read", "rows_written", "checksum"};
  for (const auto& t : r.tables)
    tables.rows.push_back({Value::Text(t.name), Value::Integer(t.rowsRead), Value::Integer(t.rowsWritten),
                           Value::Text(t.checksumMatches ? "match" : "MISMATCH")});
  PrintTable(tables, format);
  // What did not come along as it was goes to stderr in the text form, so a
  // script reading the table of stdout is not disturbed.
  if (format == Format::Text) {
    for (const auto& v : r.views) std::fprintf(stderr, "vesk: query %s is now a view\n", v.c_str());
    for (const auto& k : r.foreignKeys) std::fprintf(stderr, "vesk: relationship %s is now a foreign key\n", k.c_str());
    for (const auto& l : r.listed) std::fprintf(stderr, "vesk: %s: %s\n", l.what.c_str(), l.reason.c_str());
  } else {
    // In the non-text formats the views, foreign keys and listed items go into a second table on
    // stdout, in that order, with the same wording as the text form's stderr lines.
    Table listed;
    listed.columns = {"listed", "reason"};
    for (const auto& v : r.views) listed.rows.push_back({Value::Text("query " + v), Value::Text("now a view")});
    for (const auto& k : r.foreignKeys)
      listed.rows.push_back({Value::Text("relationship " + k), Value::Text("now a foreign key")});
    for (const auto& l : r.listed) listed.rows.push_back({Value::Text(l.what), Value::Text(l.reason)});
    // Flushes the first table's output before the second table is printed.
    std::fflush(stdout);
    PrintTable(listed, format);
  }
}

}  // namespace

void AddMdbCommands(CLI::App& app, GlobalOptions& g) {
  auto* import = app.add_subcommand(
      "import-mdb", "move the tables, saved queries and relationships of an Access file (.mdb, .accdb) into the database");
  auto file = std::make_shared<std::string>();
  auto tables = std::make_shared<std::string>();
  auto replace = std::make_shared<bool>(false);
  import->add_option("file", *file, "the Access file (Jet 3 texts in VESK_MDB_CHARSET: WIN1251, CP1252...)")->required();
  import->add_option("--tables", *tables, "T1,T2: only these tables (default: every user table)");
  import->add_flag("--replace", *replace, "replace target tables that exist (default: refuse them)");
  import->callback([&g, file, tables, replace] {
    // The file is checked and opened before the session exists. A missing file, or one the MDB
    // reader rejects with a DbError, fails with kExitToolError without connecting.
    RequireFile(*file, "the Access file");
    std::unique_ptr<vesk::db::mdb::MdbFile> mdb;
    try {
      mdb = std::make_unique<vesk::db::mdb::MdbFile>(*file, vesk::db::mdb::Jet3CharsetSetting());
    } catch (const vesk::db::DbError& e) {
      throw CommandFailure{e.what(), kExitToolError};
    }
    Session s(g);
    int err = vesk::api::kOk;
    // s.Check reports a failed lookup before conn is dereferenced below.
    TADOConnection* conn = s.Api().dbGetConnection(err);
    s.Check(err, "the database is not open");
    vesk::store::MdbImportOptions options;
    // An empty --tables gives an empty list, which the option's help describes as every user
    // table.
    options.tables = SplitTables(*tables);
    options.replace = *replace;
    vesk::store::MdbImportResult result;
    try {
      // The terminal UI is installed only for the import's scope and is gone again before the
      // result is printed.
      vesk::ui::ScopedUiServices terminal(std::make_unique<TerminalUi>());
      result = vesk::store::ImportMdb(*mdb, *conn, options);
    } catch (const vesk::store::MdbTargetTableExists& e) {
      throw CommandFailure{e.what(), kExitMissing};
    } catch (const vesk::store::MdbNoSuchTable& e) {
      throw CommandFailure{e.what(), kExitMissing};
    } catch (const vesk::db::mdb::MdbReadError& e) {
      throw CommandFailure{e.what(), kExitToolError};
    } catch (const vesk::db::DbError& e) {
      throw CommandFailure{std::string("importing ") + *file + " failed: " + e.what(), vesk::api::kFailed};
    }
    // The whole result is printed before the checksums are examined. A mismatch therefore still
    // shows every table, and the command then fails naming the first mismatching table.
    PrintResult(result, g.format);
    for (const auto& t : result.tables)
      if (!t.checksumMatches)
        throw CommandFailure{"table " + t.name + " differs between the file and the database after the import",
                             kExitToolError};
  });
}

}  // namespace vesk::cli
