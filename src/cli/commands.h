#pragma once

#include <memory>
#include <string>

class vesk_api_032;

namespace CLI {
class App;
}

namespace vesk::cli {

struct GlobalOptions;
class Session;

void AddDbCommands(CLI::App& app, GlobalOptions& g);
void AddTextCommands(CLI::App& app, GlobalOptions& g);
void AddStoreCommands(CLI::App& app, GlobalOptions& g);
void AddDemoCommand(CLI::App& app, GlobalOptions& g);
// migrate (the embedded database to a server).
void AddMigrateCommand(CLI::App& app, GlobalOptions& g);
// meta (registry and scripts), dic (simple dictionaries), backup.
void AddMetaCommands(CLI::App& app, GlobalOptions& g);
void AddHashCommands(CLI::App& app, GlobalOptions& g);
void AddArchiveCommands(CLI::App& app, GlobalOptions& g);
void AddMailCommands(CLI::App& app, GlobalOptions& g);
void AddReportCommands(CLI::App& app, GlobalOptions& g);
void AddWebcamCommands(CLI::App& app, GlobalOptions& g);
// dbf import, global-dic, copy table.
void AddDictionaryCommands(CLI::App& app, GlobalOptions& g);
// module (versions), pilot, xml (save a row, send a file to the host).
void AddExchangeCommands(CLI::App& app, GlobalOptions& g);
// excel fill, excel markers.
void AddExcelCommands(CLI::App& app, GlobalOptions& g);
// kladr children, name, socr, index, house, address.
void AddKladrCommands(CLI::App& app, GlobalOptions& g);
// import-mdb (an Access workstation's file).
void AddMdbCommands(CLI::App& app, GlobalOptions& g);

// The module's API object (the session's, opened on --module) for commands
// that work on a module's metadata version; a usage failure without --module.
vesk_api_032& ModuleApi(Session& s);
// A calculation the command names must exist (exit 3).
void RequireCalculation(Session& s, int calcId);
// A stored file the command names must exist (exit 3).
void RequireStoredFile(Session& s, long id);

// Creates the host's shared schema and the library's own tables, each unless
// the database has it; says what it created, "" when nothing.
std::string InitDatabase(Session& s);

}  // namespace vesk::cli
