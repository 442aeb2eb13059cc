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

// The exit code when the thing a command names (a memo, a stored file, a
// calculation) does not exist.
inline constexpr int kExitMissing = 3;

class Session {
 public:
  // Opens the database unless `connect` is false (commands that need none).
  explicit Session(const GlobalOptions& options, bool connect = true);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  vesk_api_032& Api() { return *api_; }
  const GlobalOptions& Options() const { return options_; }

  // Opens the database when one was named (--kind, --connection-string) or
  // the embedded file exists; commands that only read settings from it use this.
  void ConnectIfPresent();

  // Throws CommandFailure ("<what>: <last message>", the code) when err != 0.
  void Check(int err, const std::string& what);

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
};

// The application folder when neither --app-dir nor VESK_APP_DIR names one:
// $XDG_DATA_HOME/vesk, else ~/.local/share/vesk.
std::string DefaultAppDir();

// Applies --app-dir, else VESK_APP_DIR, else DefaultAppDir() as the
// application folder; true when it is the default.
bool ApplyAppDir(const DatabaseOptions& options);

}  // namespace vesk::cli
