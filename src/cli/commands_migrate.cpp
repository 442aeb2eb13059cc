// vesk migrate: the application folder's embedded database to a server.

#include <CLI/CLI.hpp>

#include <memory>
#include <stdexcept>

#include "api/error_codes.h"
#include "cli/commands.h"
#include "cli/output.h"
#include "cli/session.h"
#include "store/database_migration.h"

namespace vesk::cli {

void AddMigrateCommand(CLI::App& app, GlobalOptions& g) {
  auto* migrate = app.add_subcommand(
      "migrate",
      "copy the embedded database (--db) to the database that --to-kind, --server, --user, --password and "
      "--database name, then compare row counts and column checksums per table");
  auto kind = std::make_shared<std::string>();
  auto replace = std::make_shared<bool>(false);
  migrate->add_option("--to-kind", *kind, "kind of the target database: PostgreSQL")->required();
  migrate->add_flag("--replace", *replace, "drop target tables that already hold rows");
  migrate->callback([&g, kind, replace] {
    // The global server options name the target; the source is the file.
    GlobalOptions source = g;
    source.database.kind.clear();
    Session s(source);
    auto target = std::make_unique<vesk_api_032>(0, nullptr, false, HostCallback(), nullptr, nullptr);
    int err = vesk::api::kOk;
    const DatabaseOptions& o = g.database;
    // Any error from BuildConnectionString is reported as an unknown kind with kExitUsage,
    // whatever the API's own reason was.
    target->BuildConnectionString(err, *kind, o.server, o.user, o.password, o.database);
    if (err != vesk::api::kOk) throw CommandFailure{"unknown database kind \"" + *kind + "\"", kExitUsage};
    target->dbConnect(err);
    // A failed connection exits with the API's own error code and its last message.
    if (err != vesk::api::kOk) throw CommandFailure{"cannot connect to the target: " + target->LastMessage(), err};
    std::vector<vesk::store::TableCheck> checks;
    try {
      checks = vesk::store::MigrateDatabase(s.Api(), *target, *replace);
    } catch (const std::exception& e) {
      // Any exception from the migration becomes kFailed. In that case no table is printed,
      // because checks are printed only after a whole run.
      throw CommandFailure{std::string("migration failed: ") + e.what(), vesk::api::kFailed};
    }
    Table t{{"table", "rows", "copied", "check"}, {}};
    bool allMatch = true;
    for (const auto& c : checks) {
      std::string differs;
      // Differing columns are joined as "differs: a, b". When a table does not match but lists no
      // differing column, its row reads "row count differs".
      for (const auto& column : c.differingColumns) differs += (differs.empty() ? "differs: " : ", ") + column;
      allMatch = allMatch && c.Matches();
      t.rows.push_back({Value::Text(c.table), Value::Integer(c.sourceRows), Value::Integer(c.targetRows),
                        Value::Text(c.Matches() ? "ok" : differs.empty() ? "row count differs" : differs)});
    }
    PrintTable(t, g.format);
    // Every table's row is printed before the command fails, so the output shows which tables
    // differ.
    if (!allMatch) throw CommandFailure{"the copy differs from the source", vesk::api::kFailed};
  });
}

}  // namespace vesk::cli
