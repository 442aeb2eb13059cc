/*
 * Turns the global options into a connected API object and gives commands their shared checks. The
 * constructor first settles VESK_APP_DIR through ApplyAppDir, then creates the session's API
 * object logging into log_. Connect then picks one of three sources in this order: a connection
 * string, a kind with its parts, or an embedded file under the application folder or at a path.
 * When --module is set, a second API object is made as a child of the first once the module row is
 * found, and Api() prefers it. Failures become CommandFailure carrying the exit code that main
 * returns.
 */
#include "cli/session.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "db/connection.h"
#include "db/connection_kinds.h"
#include "rtl/app_folder.h"
#include "api/error_codes.h"

using vesk::api::kOk;

namespace vesk::cli {

namespace fs = std::filesystem;

const char* const kExitCodeHelp =
    "Exit codes:\n"
    "  0    done (check, hash check-xml: the number or document is valid)\n"
    "  1    a file or folder named on the command line is missing or unreadable, or another tool error;\n"
    "       check and hash check-xml: the number or document is invalid\n"
    "  2    usage: an unknown command or option, a missing or malformed argument\n"
    "  3    the named thing does not exist: in the database (module, memo, stored file, calculation,\n"
    "       generator, report form, KLADR house), or the capture device (webcam)\n"
    "  4+   the failing library operation's own error code\n";

// The error_code overloads return false on any filesystem error instead of throwing, so an
// unreadable path is reported as not existing. The folder test comes first so that a directory
// gets its own message.
void RequireFile(const std::string& path, const std::string& what) {
  std::error_code ec;
  if (fs::is_directory(path, ec)) throw CommandFailure{what + " " + path + " is a folder", kExitToolError};
  if (!fs::exists(path, ec)) throw CommandFailure{what + " " + path + " does not exist", kExitToolError};
}

void RequireFolder(const std::string& folder, const std::string& what) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) throw CommandFailure{what + " " + folder + " does not exist", kExitToolError};
}

std::string DefaultAppDir() {
  // Why not the current folder: a command run in a checkout or a home folder
  // would leave a system/ folder there.
  if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && *data == '/') return std::string(data) + "/vesk";
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0')
    throw CommandFailure{"HOME is not set: name the application folder with --app-dir or VESK_APP_DIR", 1};
  return std::string(home) + "/.local/share/vesk";
}

// The choice is written into VESK_APP_DIR, overwriting it. The result is true only when neither
// --app-dir nor a non-empty VESK_APP_DIR named the folder.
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
  // The folder is settled before either API object exists, and default_app_dir_ decides later in
  // Connect whether a missing folder is created.
  default_app_dir_ = ApplyAppDir(options.database);
  api_ = std::make_unique<vesk_api_032>(options.moduleId, nullptr, false, HostCallback(), nullptr, &log_);
  if (connect) Connect();
}

Session::~Session() {
  // module_ was made with api_.get() as its parent, so it is released first. The log is printed
  // only after both objects are gone.
  module_.reset();
  api_.reset();
  if (options_.verbose)
    for (const auto& line : log_.Lines()) std::fprintf(stderr, "%s\n", line.c_str());
}

void Session::Check(int err, const std::string& what) {
  // The last message comes from Api(), the module's object when there is one. Error 7 with no
  // message gives "<what>: the library gave error code 7" and exit code 7.
  if (err == kOk) return;
  // Some operations fail without a last message: the code is then the reason.
  const std::string reason = Api().LastMessage();
  throw CommandFailure{what + ": " + (reason.empty() ? "the library gave error code " + std::to_string(err) : reason),
                       err};
}

void Session::ConnectIfPresent() {
  const DatabaseOptions& o = options_.database;
  // A kind or a connection string always connects. Otherwise the session connects only when the
  // file is a regular file, so a missing one leaves it unconnected, with no error and no folder
  // made.
  if (!o.kind.empty() || !o.connectionString.empty()) return Connect();
  const std::string name = o.db.empty() ? "vesk.db" : o.db;
  const std::filesystem::path file = name.find('/') == std::string::npos
                                         ? std::filesystem::path(vesk::rtl::AppFolder()) / "system" / name
                                         : std::filesystem::path(name);
  if (std::filesystem::is_regular_file(file)) Connect();
}

bool Session::HasTable(const std::string& name) {
  int err = kOk;
  TStringList tables;
  // The error code of dbGetConnection is not checked, and the match is left to IndexOf.
  api_->dbGetConnection(err)->GetTableNames(tables);
  return tables.IndexOf(name) >= 0;
}

int Session::Count(const std::string& sql, const std::string& what) {
  int err = kOk;
  const int n = api_->dbGetIntFromQuery(err, sql, 0);
  Check(err, what);
  return n;
}

void Session::Connect() {
  const DatabaseOptions& o = options_.database;
  int err = kOk;
  if (!o.connectionString.empty()) {
    // The kind, when given, chooses the dialect the library writes; else an
    // embedded (Jet) string speaks Access and any other MS SQL.
    int dialect = o.connectionString.find("OLEDB") != std::string::npos ? vesk::db::kDialectAccess
                                                                         : vesk::db::kDialectMsSql;
    if (!o.kind.empty()) {
      // BuildConnection is called with empty parts only to learn the kind's dialect. kDialectNone
      // means the kind is unknown, which is a usage error (exit 2).
      dialect = vesk::db::BuildConnection(o.kind, "", "", "", "").dialect;
      if (dialect == vesk::db::kDialectNone) throw CommandFailure{"unknown database kind \"" + o.kind + "\"", kExitUsage};
    }
    api_->SetConnectionString(o.connectionString, dialect);
  } else if (!o.kind.empty()) {
    api_->BuildConnectionString(err, o.kind, o.server, o.user, o.password, o.database);
    // Any failure here is reported as an unknown kind, with the library's own code as the exit
    // code.
    if (err != kOk) throw CommandFailure{"unknown database kind \"" + o.kind + "\"", err};
  } else {
    const std::string name = o.db.empty() ? "vesk.db" : o.db;
    fs::path path;
    if (name.find('/') == std::string::npos) {
      // The application folder and its system/ folder are made when missing
      // only where the tool chose them.
      const fs::path app = vesk::rtl::AppFolder();
      // A missing application folder is created only when it is the default; a folder named by the
      // user must already exist. The system/ folder inside is always created.
      if (default_app_dir_)
        fs::create_directories(app);
      else
        RequireFolder(app.string(), "the application folder");
      fs::create_directories(app / "system");
      path = app / "system" / name;
    } else {
      // A name containing '/' is a path, made absolute, and its parent folder must exist.
      path = fs::absolute(name);
      RequireFolder(path.parent_path().string(), "the folder");
    }
    std::error_code ec;
    // The existence test applies only when --db was given and the command does not create the
    // file; the default vesk.db is not checked here.
    if (!o.db.empty() && !o.create && !fs::exists(path, ec))
      throw CommandFailure{"the database " + path.string() + " does not exist (vesk init --db " + o.db +
                               " creates one)",
                           1};
    api_->SetConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path.string(),
                              vesk::db::kDialectAccess);
    // DatabaseFile() stays "" unless the embedded branch ran.
    database_file_ = path.string();
  }
  api_->dbConnect(err);
  Check(err, "cannot open the database");
  if (options_.moduleId == 0) return;
  // A missing _vesk_moduli_ table and a zero count are both refused with exit 3.
  if (!HasTable("_vesk_moduli_") ||
      Count("select count(*) from _vesk_moduli_ where [id]=" + std::to_string(options_.moduleId),
            "looking up module " + std::to_string(options_.moduleId) + " failed") == 0)
    throw CommandFailure{"module " + std::to_string(options_.moduleId) +
                             " does not exist (--module takes an id of _vesk_moduli_)",
                         kExitMissing};
  module_ = std::make_unique<vesk_api_032>(options_.moduleId, api_.get(), false, HostCallback(), nullptr, &log_);
}

}  // namespace vesk::cli
