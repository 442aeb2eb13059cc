#pragma once

// A session of the `vesk` tool: the options every command shares and the API
// object opened on the chosen database.

#include <memory>
#include <string>

#include "api/Tvesk_api.h"

namespace vesk::cli {

enum class Format { Text, Csv, Json };

struct DatabaseOptions {
  std::string appDir;            // --app-dir; VESK_APP_DIR; else DefaultAppDir()
  std::string db;                // --db: a file name under <app>/system/, or a path; "" for system/vesk.db
  std::string kind;              // --kind and the other BuildConnectionString arguments
  std::string server, user, password, database;
  std::string connectionString;  // --connection-string, used as given
  bool create = false;           // the command makes a --db file that is missing (init, demo)
};

struct GlobalOptions {
  DatabaseOptions database;
  Format format = Format::Text;
  bool verbose = false;
  int moduleId = 0;
};

// Thrown by commands: the text after "vesk: " and the exit code.
struct CommandFailure {
  std::string what;
  int code = 1;
};

// The tool's exit codes (the table of `vesk --help` and the README): 0 done;
// 1 a tool error (a file or folder named on the command line is missing or
// unreadable); 2 usage; 3 the thing a command names does not exist in the
// database; any other code is the failing library operation's own.
inline constexpr int kExitToolError = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitMissing = 3;

// The exit-code table as `vesk --help` prints it.
extern const char* const kExitCodeHelp;

// A file or folder named on the command line must exist: nothing is created
// behind a typing error. Both throw CommandFailure (exit 1) naming it.
void RequireFile(const std::string& path, const std::string& what = "the file");
void RequireFolder(const std::string& folder, const std::string& what = "the folder");

class Session {
 public:
  // Opens the database unless `connect` is false (commands that need none).
  explicit Session(const GlobalOptions& options, bool connect = true);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // The module's object when --module is given (a child of the session's, so
  // that it finds the module's metadata version as a module's own object
  // does; a module that does not exist is refused), else the session's.
  vesk_api_032& Api() { return module_ ? *module_ : *api_; }
  const GlobalOptions& Options() const { return options_; }

  // Opens the database when one was named (--kind, --connection-string) or
  // the embedded file exists; commands that only read settings from it use this.
  void ConnectIfPresent();

  // Throws CommandFailure ("<what>: <last message>", the code) when err != 0.
  void Check(int err, const std::string& what);

  // The embedded database file the session opened; "" for the other kinds.
  const std::string& DatabaseFile() const { return database_file_; }

  // Whether the database has table `name` (any letter case).
  bool HasTable(const std::string& name);
  // The integer the query gives (a count); throws CommandFailure on failure.
  int Count(const std::string& sql, const std::string& what);

 private:
  void Connect();

  GlobalOptions options_;
  bool default_app_dir_ = false;
  TStringList log_;
  std::unique_ptr<vesk_api_032> api_;
  std::unique_ptr<vesk_api_032> module_;
  std::string database_file_;
};

// The application folder when neither --app-dir nor VESK_APP_DIR names one:
// $XDG_DATA_HOME/vesk, else ~/.local/share/vesk.
std::string DefaultAppDir();

// Applies --app-dir, else VESK_APP_DIR, else DefaultAppDir() as the
// application folder; true when it is the default.
bool ApplyAppDir(const DatabaseOptions& options);

}  // namespace vesk::cli
