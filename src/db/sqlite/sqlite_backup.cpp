#include "db/sqlite/sqlite_backup.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <thread>

#include "db/db_error.h"
#include "rtl/settings.h"

namespace vesk::db {

namespace {

struct CloseDb {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using DbHandle = std::unique_ptr<sqlite3, CloseDb>;

[[noreturn]] void Fail(const std::string& what, sqlite3* db, int rc) {
  throw DbError(ErrorCategory::Connection, what, db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc), rc);
}

DbHandle Open(const std::string& path, int flags, const std::string& what) {
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
  DbHandle db(raw);
  if (rc != SQLITE_OK) Fail(what + ": " + path, raw, rc);
  return db;
}

void Exec(sqlite3* db, const char* sql, const std::string& what) {
  const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) Fail(what, db, rc);
}

// Pages per step: about 16 MiB with the default page size, so the progress
// moves and a step stays short.
constexpr int kStepPages = 4096;

}  // namespace

void BackupSqliteDatabase(const std::string& source, const std::string& target,
                          const std::function<void(int copied, int total)>& progress) {
  DbHandle src = Open(source, SQLITE_OPEN_READONLY, "Cannot open the database to copy");
  // Why a bound: a writer holding an exclusive lock (a checkpoint, a rollback
  // journal) must delay the copy, not stop it; the same wait as a statement.
  const auto busyMs = static_cast<int>(vesk::rtl::SettingInt("VESK_BACKUP_BUSY_MS", 30000));
  sqlite3_busy_timeout(src.get(), busyMs);
  // One read transaction for the whole copy: every step reads the same
  // snapshot, so writers elsewhere never make the backup start over.
  Exec(src.get(), "BEGIN", "Cannot begin reading the database to copy");
  Exec(src.get(), "SELECT count(*) FROM sqlite_master", "Cannot read the database to copy");

  DbHandle dst = Open(target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, "Cannot create the copy");
  // The copy is flushed once at the end instead of at every step.
  Exec(dst.get(), "PRAGMA synchronous=OFF", "Cannot prepare the copy");
  sqlite3_backup* backup = sqlite3_backup_init(dst.get(), "main", src.get(), "main");
  if (backup == nullptr) Fail("Cannot start the copy", dst.get(), sqlite3_errcode(dst.get()));

  auto lastStep = std::chrono::steady_clock::now();
  int rc = SQLITE_OK;
  for (;;) {
    rc = sqlite3_backup_step(backup, kStepPages);
    if (rc == SQLITE_DONE) break;
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
      if (std::chrono::steady_clock::now() - lastStep > std::chrono::milliseconds(busyMs)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      continue;
    }
    if (rc != SQLITE_OK) break;
    lastStep = std::chrono::steady_clock::now();
    if (progress) {
      const int total = sqlite3_backup_pagecount(backup);
      progress(total - sqlite3_backup_remaining(backup), total);
    }
  }
  sqlite3_backup_finish(backup);
  if (rc != SQLITE_DONE) Fail("The copy of the database failed", nullptr, rc);
  const int finishRc = sqlite3_errcode(dst.get());
  if (finishRc != SQLITE_OK) Fail("The copy of the database failed", dst.get(), finishRc);
  if (progress) progress(1, 1);
  sqlite3_exec(src.get(), "COMMIT", nullptr, nullptr, nullptr);
  dst.reset();
  src.reset();

  const int fd = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
  const bool flushed = fd >= 0 && ::fsync(fd) == 0;
  if (fd >= 0) ::close(fd);
  if (!flushed) throw DbError(ErrorCategory::Connection, "Cannot flush the copy to disk: " + target);
}

}  // namespace vesk::db
