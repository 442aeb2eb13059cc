#pragma once

// A session of the `vesk` tool: the options every command shares and the API
// object opened on the chosen database.

#include <memory>
#include <string>

#include "api/Tvesk_api.h"

namespace vesk::cli {

enum class Format { Text, Csv, Json };

struct DatabaseOptions {
  std::string appDir;            // --app-dir; VESK_APP_DIR; else the current folder
  std::string db = "vesk.db";    // --db: a file name under <app>/system/, or a path
  std::string kind;              // --kind and the other BuildConnectionString arguments
  std::string server, user, password, database;
  std::string connectionString;  // --connection-string, used as given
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

 private:
  void Connect();

  GlobalOptions options_;
  TStringList log_;
  std::unique_ptr<vesk_api_032> api_;
};

// Applies --app-dir (or the current folder) as the application folder.
void ApplyAppDir(const DatabaseOptions& options);

}  // namespace vesk::cli
