#include "db/sqlite/sqlite_database_file.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "db/db_error.h"
#include "db/sqlite/network_filesystem.h"
#include "rtl/settings.h"

namespace vesk::db {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void Fail(std::string message, std::string reason = {}) {
  throw DbError(ErrorCategory::Connection, std::move(message), std::move(reason));
}

bool IsJetHeader(const char* h, std::size_t n) {
  static constexpr char kPrefix[] = {0x00, 0x01, 0x00, 0x00};
  if (n < 19 || std::memcmp(h, kPrefix, 4) != 0) return false;
  return std::memcmp(h + 4, "Standard Jet DB", 15) == 0 || std::memcmp(h + 4, "Standard ACE DB", 15) == 0;
}

void CheckLocalFilesystem(const std::string& path) {
  if (rtl::Setting("VESK_ALLOW_NETWORK_DB", "") == "1") return;
  if (const auto type = NetworkFilesystemOf(path))
    Fail("The database '" + path + "' is on a network filesystem (" + *type +
             "); the embedded database is for one machine",
         "several Linux workstations share a database on the \"PostgreSQL\" kind; "
         "VESK_ALLOW_NETWORK_DB=1 opens it anyway");
}

}  // namespace

void CheckDatabaseFile(const std::string& path, bool mayCreate) {
  if (path.empty()) Fail("The connection string names no database file (Data Source is empty)");
  CheckLocalFilesystem(path);
  const fs::path file(path);
  std::error_code ec;
  const fs::file_status st = fs::status(file, ec);

  if (!fs::exists(st)) {
    if (!mayCreate) Fail("The database file '" + path + "' does not exist");
    const fs::path folder = file.parent_path();
    if (!folder.empty() && !fs::is_directory(folder, ec)) {
      fs::create_directories(folder, ec);
      if (ec || !fs::is_directory(folder))
        Fail("Cannot create the folder '" + folder.string() + "' for the database '" + path + "'",
             ec ? ec.message() : "a file of that name is in the way");
    }
    return;
  }
  if (fs::is_directory(st)) Fail("'" + path + "' is a folder, not a database file");

  std::ifstream in(file, std::ios::binary);
  if (!in) Fail("Cannot read the database file '" + path + "'", std::strerror(errno));
  char header[100] = {};
  in.read(header, sizeof header);
  const auto n = static_cast<std::size_t>(in.gcount());
  if (n == 0) return;  // an empty file becomes a new database
  if (IsJetHeader(header, n))
    Fail("'" + path +
         "' is a Microsoft Access (Jet) database, which opens read-only through the \"Access\" kind; "
         "move it into a database with `vesk import-mdb`");
  if (n < 16 || std::memcmp(header, "SQLite format 3", 16) != 0)
    Fail("'" + path + "' is not an SQLite database");
}

}  // namespace vesk::db
