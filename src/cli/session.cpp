#include "cli/session.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "db/connection_kinds.h"
#include "rtl/app_folder.h"

namespace vesk::cli {

void ApplyAppDir(const DatabaseOptions& options) {
  if (!options.appDir.empty())
    ::setenv("VESK_APP_DIR", options.appDir.c_str(), 1);
  else if (const char* env = std::getenv("VESK_APP_DIR"); env == nullptr || *env == '\0')
    ::setenv("VESK_APP_DIR", std::filesystem::current_path().c_str(), 1);
}

Session::Session(const GlobalOptions& options, bool connect) : options_(options) {
  ApplyAppDir(options.database);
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
  const std::filesystem::path file =
      o.db.find('/') == std::string::npos ? std::filesystem::path(vesk::rtl::AppFolder()) / "system" / o.db
                                          : std::filesystem::path(o.db);
  if (std::filesystem::exists(file)) Connect();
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
  } else if (o.db.find('/') == std::string::npos) {
    std::filesystem::create_directories(vesk::rtl::AppFolder() + "/system");
    api_->BuildConnectionString(err, "Access", "", "", "", o.db);
  } else {
    const auto path = std::filesystem::absolute(o.db);
    std::filesystem::create_directories(path.parent_path());
    api_->SetConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path.string(),
                              vesk::db::kDialectAccess);
  }
  api_->dbConnect(err);
  Check(err, "cannot open the database");
}

}  // namespace vesk::cli
