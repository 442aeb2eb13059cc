// `vesk`: the command-line face of the library for administrators, scripts and
// newcomers. Every command calls the library's operations and reports their
// error codes and last messages; nothing here reimplements library logic.

#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstdlib>

#include "api/version.h"
#include "cli/commands.h"
#include "cli/session.h"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer build: Debian's PostgreSQL ODBC driver keeps a few blocks per
// connection after it is closed; they are the driver's, not the tool's.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() { return "leak:psqlodbcw.so\nleak:psqlodbca.so\n"; }
#endif

int main(int argc, char** argv) {
  using namespace vesk::cli;
  GlobalOptions g;
  CLI::App app{"vesk: the vesk_api service library from the command line"};
  app.set_version_flag("--version", std::string("vesk ") + vesk::kVersion);
  app.require_subcommand(1);
  app.fallthrough();
  app.footer(kExitCodeHelp);
  // Usage errors begin like every other error of the tool.
  app.failure_message(
      [](const CLI::App* a, const CLI::Error& e) { return "vesk: " + CLI::FailureMessage::simple(a, e); });

  auto& db = g.database;
  app.add_option("--app-dir", db.appDir,
                 "application folder (default: VESK_APP_DIR, else $XDG_DATA_HOME/vesk, else ~/.local/share/vesk)");
  app.add_option("--db", db.db,
                 "embedded database: a file name under <app>/system/, or a path (default: vesk.db; an other file "
                 "must exist, except for init)");
  app.add_option("--kind", db.kind, "database kind: \"MS SQL 2005\", Access, Access2, DBF, DBF_MS, Text_Files, Oracle, Oracle1, PostgreSQL");
  app.add_option("--server", db.server,
                 "server (MS SQL, Oracle; PostgreSQL: host, host:port or socket folder), database password (Access) "
                 "or character set (DBF_MS)");
  app.add_option("--user", db.user, "user name");
  app.add_option("--password", db.password, "password (better: the VESK_DB_PASSWORD variable)")
      ->envname("VESK_DB_PASSWORD");
  app.add_option("--database", db.database, "database, file or folder, by kind");
  app.add_option("--connection-string", db.connectionString, "a connection string used as given");
  app.add_option("--module", g.moduleId, "module id of the API object");
  std::string format = "text";
  app.add_option("--format", format, "output: text, csv or json")->check(CLI::IsMember({"text", "csv", "json"}));
  app.add_flag("--verbose,-v", g.verbose, "print the library's log lines");
  app.parse_complete_callback([&] { g.format = format == "csv" ? Format::Csv : format == "json" ? Format::Json : Format::Text; });

  AddDbCommands(app, g);
  AddStoreCommands(app, g);
  AddTextCommands(app, g);
  AddMetaCommands(app, g);
  AddDictionaryCommands(app, g);
  AddDemoCommand(app, g);
  AddMigrateCommand(app, g);
  AddHashCommands(app, g);
  AddArchiveCommands(app, g);
  AddMailCommands(app, g);
  AddReportCommands(app, g);
  AddWebcamCommands(app, g);
  AddExchangeCommands(app, g);
  AddExcelCommands(app, g);
  AddKladrCommands(app, g);
  AddMdbCommands(app, g);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) return app.exit(e);  // --help, --version
    // A word that is no command fails as "a subcommand is required": name it.
    if (const auto left = app.remaining(true); !left.empty() && dynamic_cast<const CLI::RequiredError*>(&e) != nullptr) {
      std::fprintf(stderr, "vesk: unknown command \"%s\" (vesk --help lists the commands)\n", left.front().c_str());
      return kExitUsage;
    }
    app.exit(e);
    return kExitUsage;
  } catch (const CommandFailure& f) {
    if (!f.what.empty()) std::fprintf(stderr, "vesk: %s\n", f.what.c_str());
    return f.code;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vesk: %s\n", e.what());
    return 1;
  }
  return 0;
}
