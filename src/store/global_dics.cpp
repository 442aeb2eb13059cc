// Global dictionaries: the API object through which one is reached, the
// registration with its own empty database, and the corporate DWR database.

#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "api/Tvesk_api.h"
#include "api/api_call.h"
#include "api/error_codes.h"
#include "db/bound_statement.h"
#include "db/connection_kinds.h"
#include "db/sql/sql_dialect.h"
#include "db/connection_string.h"
#include "rtl/ansi_string.h"
#include "rtl/app_folder.h"
#include "store/global_dic_registry.h"

using vesk::api::kOk;

namespace {

namespace fs = std::filesystem;

fs::path SystemFolder() { return fs::path(vesk::rtl::AppFolder()) / "system"; }

// A dictionary database is a plain file of the system folder: a name with a
// folder in it could reach any file.
const std::string& CheckDbFileName(const std::string& name) {
  if (name == "." || name == ".." || name.find_first_of("/\\") != std::string::npos ||
      name.find('\0') != std::string::npos)
    throw std::invalid_argument("Имя файла базы справочника '" + name + "' должно быть именем файла без папки");
  return name;
}

// `connectionString` with its Data Source replaced by `file` (added when it
// has none), every item followed by ";".
std::string WithDataSource(const std::string& connectionString, const std::string& file) {
  std::string joined;
  bool replaced = false;
  for (const std::string& item : vesk::db::SplitConnectionItems(connectionString)) {
    const auto eq = item.find('=');
    if (eq != std::string::npos && vesk::rtl::SameText(vesk::rtl::Trim(item.substr(0, eq)), "Data Source")) {
      joined += item.substr(0, eq + 1) + file;
      replaced = true;
    } else {
      joined += item;
    }
    joined += ';';
  }
  if (!replaced) joined += "Data Source=" + file + ";";
  return joined;
}

// An empty SQLite database at `target`, from the template when there is one.
// Never replaces an existing file: it may be another dictionary's database.
void MakeEmptyDatabase(const fs::path& target) {
  std::error_code ec;
  if (fs::exists(target, ec)) throw std::runtime_error("Файл '" + target.string() + "' уже существует");
  fs::create_directories(target.parent_path(), ec);
  const fs::path templ = SystemFolder() / "templates" / "empty_db";
  if (fs::is_regular_file(templ, ec)) {
    if (!fs::copy_file(templ, target, fs::copy_options::none, ec))
      throw std::runtime_error("Не удалось скопировать шаблон '" + templ.string() + "' в '" + target.string() +
                               "': " + ec.message());
    return;
  }
  sqlite3* db = nullptr;
  int rc =
      sqlite3_open_v2(target.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXCLUSIVE, nullptr);
  // Writing the header makes the file a database rather than an empty file.
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, "PRAGMA user_version=0; VACUUM", nullptr, nullptr, nullptr);
  const std::string message = db != nullptr ? sqlite3_errmsg(db) : "out of memory";
  sqlite3_close(db);
  if (rc != SQLITE_OK) {
    fs::remove(target, ec);
    throw std::runtime_error("Не удалось создать базу '" + target.string() + "': " + message);
  }
}

}  // namespace

vesk_api_004* vesk_api_004::OpenGlobalDicApi(int& err, const AnsiString& name) {
  SubstitutionOff off(*this);
  int readErr = kOk;
  const int id = vesk::store::FindGlobalDic(*this, readErr, name);
  if (readErr != kOk || id <= 0) return nullptr;
  const AnsiString file =
      vesk::db::ReadBound<AnsiString>(*this, readErr, "select [db_name] from _vesk_global_dics_ where [id]=?", {id});
  auto api = ConnectDicDatabase(err, file);
  if (err != kOk) return nullptr;
  if (!api) return this;
  child_apis_.push_back(std::move(api));
  return static_cast<vesk_api_032*>(child_apis_.back().get());
}

std::unique_ptr<vesk_api_032> vesk_api_004::ConnectDicDatabase(int& err, const AnsiString& file) {
  err = kOk;
  if (vesk::rtl::Trim(file).empty() || !vesk::db::DialectFor(db_dialect_).EmbeddedFile()) return nullptr;
  auto api = std::make_unique<vesk_api_032>(module_id_, nullptr, debug_mode_, HostCallback(), nullptr, log_list_);
  api->SetConnectionString(WithDataSource(connection_string_, (SystemFolder() / CheckDbFileName(file)).string()),
                           vesk::db::kDialectAccess);
  api->dbConnect(err);
  if (err != kOk) {
    Internal_SetLastError(api->LastMessage());
    return nullptr;
  }
  return api;
}

vesk_api_005* vesk_api_005::glDic_Get_API(int& err, AnsiString name) {
  return Operation(err, static_cast<vesk_api_005*>(nullptr), [&]() -> vesk_api_005* {
    vesk_api_004* api = OpenGlobalDicApi(err, name);
    // Either this object or one of the newest class
    // made above.
    return api == this ? this : static_cast<vesk_api_032*>(api);
  });
}

void vesk_api_007::glDic_Create_Empty_DB(int& err, AnsiString name, AnsiString fileName) {
  Operation(err, [&] {
    if (vesk::rtl::Trim(name).empty()) throw std::invalid_argument("glDic_Create_Empty_DB: не задано имя справочника");
    if (!vesk::db::DialectFor(db_dialect_).EmbeddedFile()) fileName.clear();
    if (!fileName.empty()) CheckDbFileName(fileName);
    SubstitutionOff off(*this);
    bool created = false;
    const int id = vesk::store::RegisterGlobalDic(*this, err, name, fileName, created);
    if (err != kOk) return;
    if (!created) throw std::runtime_error("Глобальный справочник '" + name + "' уже существует");
    if (fileName.empty()) return;
    try {
      MakeEmptyDatabase(SystemFolder() / fileName);
    } catch (const std::exception& e) {
      int deleteErr = kOk;
      vesk::db::ExecuteBound(*this, deleteErr, "delete from _vesk_global_dics_ where [id]=?", {id});
      throw;
    }
  });
}

vesk_api_008* vesk_api_008::glDic_Get_DWR_API(int& err, bool reconnect) {
  return Operation(err, static_cast<vesk_api_008*>(nullptr), [&]() -> vesk_api_008* {
    if (dwr_api_ && reconnect) dwr_api_.reset();
    if (dwr_api_) return dwr_api_.get();
    int readErr = kOk;
    const AnsiString enciphered = vrGetVariable(readErr, "_vesk_global_DWR_PWD_", 0, 0, 0, 0, 0, 0);
    const AnsiString server = vrGetVariable(readErr, "_vesk_global_DWR_server_name_", 0, 0, 0, 0, 0, 0);
    const AnsiString login = vrGetVariable(readErr, "_vesk_global_DWR_login_", 0, 0, 0, 0, 0, 0);
    unsigned long key[8] = {};
    Shifr_Init_Internal_API_Key(key);
    AnsiString password;
    if (!enciphered.empty()) {
      password = Shifr_Text(readErr, key, enciphered, false);
      if (readErr != kOk) throw std::runtime_error("Не удалось расшифровать пароль базы DWR");
    }
    dwr_api_ = std::make_unique<vesk_api_032>(module_id_, nullptr, debug_mode_, HostCallback(), nullptr, log_list_);
    for (const char* kind : {"Oracle", "Oracle1"}) {
      dwr_api_->BuildConnectionString(err, kind, server, login, password, "");
      if (err == kOk) dwr_api_->dbConnect(err);
      if (err == kOk) break;
    }
    dwr_api_->substitution_ = true;
    if (err != kOk) {
      Internal_SetLastError(dwr_api_->LastMessage());
      return nullptr;
    }
    return dwr_api_.get();
  });
}
