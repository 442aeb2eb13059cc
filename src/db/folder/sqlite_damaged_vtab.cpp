// The stand-in for a file of a folder database that cannot be a table (an
// empty or damaged .dbf or .csv), so that the folder's other tables still
// open: every statement that uses it fails with the file's name and reason.
//
//   CREATE VIRTUAL TABLE t USING damaged(message='The file ... cannot be read')
//
// | parameter | meaning                                                   |
// |-----------|-----------------------------------------------------------|
// | message   | the error of every statement that reads it (required)     |

#include "db/folder/sqlite_damaged_vtab.h"

#include <memory>
#include <string>

#include "db/folder/sqlite_vtab_arguments.h"

namespace vesk::db {
namespace {

struct DamagedVtab : sqlite3_vtab {
  std::string message;
};

int Connect(sqlite3* db, void*, int argc, const char* const* argv, sqlite3_vtab** out, char** error) {
  try {
    auto args = ParseVtabArguments("damaged", argc, argv, {"message"});
    if (args["message"].empty()) throw VtabArgumentError("damaged: the parameter 'message' is required");
    auto vtab = std::make_unique<DamagedVtab>();
    vtab->message = args["message"];
    if (sqlite3_declare_vtab(db, "CREATE TABLE x(damaged)") != SQLITE_OK)
      throw VtabArgumentError(sqlite3_errmsg(db));
    *out = vtab.release();
    return SQLITE_OK;
  } catch (const std::exception& e) {
    *error = sqlite3_mprintf("%s", e.what());
    return SQLITE_ERROR;
  }
}

int Disconnect(sqlite3_vtab* vtab) {
  delete static_cast<DamagedVtab*>(vtab);
  return SQLITE_OK;
}

// Planning any statement that reads the table fails with the message.
int BestIndex(sqlite3_vtab* vtab, sqlite3_index_info*) {
  sqlite3_free(vtab->zErrMsg);
  vtab->zErrMsg = sqlite3_mprintf("%s", static_cast<DamagedVtab*>(vtab)->message.c_str());
  return SQLITE_ERROR;
}

int Open(sqlite3_vtab* vtab, sqlite3_vtab_cursor**) { return BestIndex(vtab, nullptr); }

// Nothing gets past planning or opening, so no cursor ever exists: the
// cursor members stay empty.
sqlite3_module MakeModule() {
  sqlite3_module m{};
  m.xCreate = Connect;
  m.xConnect = Connect;
  m.xBestIndex = BestIndex;
  m.xDisconnect = Disconnect;
  m.xDestroy = Disconnect;
  m.xOpen = Open;
  return m;
}

const sqlite3_module kModule = MakeModule();

}  // namespace

void RegisterDamagedModule(sqlite3* db) { sqlite3_create_module_v2(db, "damaged", &kModule, nullptr, nullptr); }

}  // namespace vesk::db
