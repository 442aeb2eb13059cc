#include "cli/session.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "db/connection.h"
#include "db/connection_kinds.h"
#include "rtl/app_folder.h"

namespace vesk::cli {

namespace {

namespace fs = std::filesystem;

// A folder the user named must exist: nothing is created behind a typing error.
void RequireFolder(const fs::path& folder, const std::string& what) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) throw CommandFailure{what + " " + folder.string() + " does not exist", 1};
}

}  // namespace

std::string DefaultAppDir() {
  // Why not the current folder: a command run in a checkout or a home folder
  // would leave a system/ folder there.
  if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && *data == '/') return std::string(data) + "/vesk";
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0')
    throw CommandFailure{"HOME is not set: name the application folder with --app-dir or VESK_APP_DIR", 1};
  return std::string(home) + "/.local/share/vesk";
}

bool ApplyAppDir(const DatabaseOptions& options) {
  if (!options.appDir.empty()) {
    ::setenv("VESK_APP_DIR", options.appDir.c_str(), 1);
    return false;
  }
  if (const char* env = std::getenv("VESK_APP_DIR"); env != nullptr && *env != '\0') return false;
  ::setenv("VESK_APP_DIR", DefaultAppDir().c_str(), 1);
  return true;
}

Session::Session(const GlobalOptions& options, bool connect) : options_(options) {
  default_app_dir_ = ApplyAppDir(options.database);
  api_ = std::make_unique<vesk_api_032>(options.moduleId, nullptr, false, HostCallback(), nullptr, &log_);
  if (connect) Connect();
}

Session::~Session() {
  api_.reset();
  if (options_.verbose)
    for (const auto& line : log_.Lines()) std::fprintf(stderr, "%s\n", line.c_str());
}

void Session::Check(int err, const std::string& what) {
  if (err == 0) return;
  throw CommandFailure{what + ": " + api_->LastMessage(), err};
}

void Session::ConnectIfPresent() {
  const DatabaseOptions& o = options_.database;
  if (!o.kind.empty() || !o.connectionString.empty()) return Connect();
  const std::string name = o.db.empty() ? "vesk.db" : o.db;
  const std::filesystem::path file = name.find('/') == std::string::npos
                                         ? std::filesystem::path(vesk::rtl::AppFolder()) / "system" / name
                                         : std::filesystem::path(name);
  if (std::filesystem::is_regular_file(file)) Connect();
}

bool Session::HasTable(const std::string& name) {
  int err = 0;
  TStringList tables;
  api_->dbGetConnection(err)->GetTableNames(tables);
  return tables.IndexOf(name) >= 0;
}

int Session::Count(const std::string& sql, const std::string& what) {
  int err = 0;
  const int n = api_->dbGetIntFromQuery(err, sql, 0);
  Check(err, what);
  return n;
}

void Session::Connect() {
  const DatabaseOptions& o = options_.database;
  int err = 0;
  if (!o.connectionString.empty()) {
    // The kind, when given, chooses the dialect the library writes; else an
    // embedded (Jet) string speaks Access and any other MS SQL.
    int dialect = o.connectionString.find("OLEDB") != std::string::npos ? vesk::db::kDialectAccess
                                                                         : vesk::db::kDialectMsSql;
    if (!o.kind.empty()) {
      dialect = vesk::db::BuildConnection(o.kind, "", "", "", "").dialect;
      if (dialect == vesk::db::kDialectNone) throw CommandFailure{"unknown database kind \"" + o.kind + "\"", 1};
    }
    api_->SetConnectionString(o.connectionString, dialect);
  } else if (!o.kind.empty()) {
    api_->BuildConnectionString(err, o.kind, o.server, o.user, o.password, o.database);
    if (err != 0) throw CommandFailure{"unknown database kind \"" + o.kind + "\"", err};
  } else {
    const std::string name = o.db.empty() ? "vesk.db" : o.db;
    fs::path path;
    if (name.find('/') == std::string::npos) {
      // The application folder and its system/ folder are made when missing
      // only where the tool chose them.
      const fs::path app = vesk::rtl::AppFolder();
      if (default_app_dir_)
        fs::create_directories(app);
      else
        RequireFolder(app, "the application folder");
      fs::create_directories(app / "system");
      path = app / "system" / name;
    } else {
      path = fs::absolute(name);
      RequireFolder(path.parent_path(), "the folder");
    }
    std::error_code ec;
    if (!o.db.empty() && !o.create && !fs::exists(path, ec))
      throw CommandFailure{"the database " + path.string() + " does not exist (vesk init --db " + o.db +
                               " creates one)",
                           1};
    api_->SetConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path.string(),
                              vesk::db::kDialectAccess);
  }
  api_->dbConnect(err);
  Check(err, "cannot open the database");
}

}  // namespace vesk::cli
