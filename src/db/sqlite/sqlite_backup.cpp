#include "db/sqlite/sqlite_backup.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>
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

std::int64_t QueryInt(sqlite3* db, const char* sql) {
  sqlite3_stmt* st = nullptr;
  std::int64_t value = -1;
  if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
    value = sqlite3_column_int64(st, 0);
  sqlite3_finalize(st);
  return value;
}

// True when the database file itself holds the whole snapshot of `snapshot`
// (a connection inside a read transaction) and stays so until it ends, so
// that its first pages can be copied as bytes:
// - in rollback-journal mode the snapshot's shared lock keeps every writer
//   from changing the file;
// - in WAL mode when a passive checkpoint, run after the snapshot began,
//   backfilled the whole WAL: a checkpoint never goes past the frames an
//   active reader sees, so every page of the snapshot is then in the file and
//   no later frame can reach the file while the snapshot lasts. When another
//   reader holds the checkpoint back, the answer is false.
bool FileHoldsSnapshot(const std::string& source, sqlite3* snapshot) {
  sqlite3_stmt* st = nullptr;
  std::string mode;
  if (sqlite3_prepare_v2(snapshot, "PRAGMA journal_mode", -1, &st, nullptr) == SQLITE_OK &&
      sqlite3_step(st) == SQLITE_ROW)
    mode = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
  sqlite3_finalize(st);
  if (mode != "wal") return !mode.empty();
  sqlite3* raw = nullptr;
  const int openRc = sqlite3_open_v2(source.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
  DbHandle checkpointer(raw);
  // A connection finds the WAL only when it first reads; before, the
  // checkpoint would answer "not in WAL mode".
  if (openRc != SQLITE_OK || sqlite3_exec(raw, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK)
    return false;
  int log = -1, checkpointed = -1;
  return sqlite3_wal_checkpoint_v2(raw, "main", SQLITE_CHECKPOINT_PASSIVE, &log, &checkpointed) == SQLITE_OK &&
         log >= 0 && log == checkpointed;
}

// The first `bytes` of `source` into `target`, in the kernel where it can.
void CopyBytes(const std::string& source, const std::string& target, std::int64_t bytes,
               const std::function<void(int, int)>& progress) {
  const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  const int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  std::int64_t copied = 0;
  errno = 0;
  constexpr std::int64_t kChunk = 64 << 20;
  while (in >= 0 && out >= 0 && copied < bytes) {
    const auto want = static_cast<std::size_t>(std::min(kChunk, bytes - copied));
    ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, want, 0);
    if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL)) {
      std::vector<char> buffer(std::min<std::size_t>(want, 1 << 20));
      n = ::pread(in, buffer.data(), buffer.size(), copied);
      if (n > 0 && ::pwrite(out, buffer.data(), static_cast<std::size_t>(n), copied) != n) n = -1;
    }
    if (n == 0) errno = EIO;  // the file ended before the snapshot's last page
    if (n <= 0) break;
    copied += n;
    if (progress) progress(static_cast<int>(copied >> 12), static_cast<int>(bytes >> 12));
  }
  const int error = errno;
  if (in >= 0) ::close(in);
  if (out >= 0) ::close(out);
  if (copied != bytes)
    throw DbError(ErrorCategory::Connection, "The copy of the database failed: " + target, std::strerror(error));
}

void BackupPages(sqlite3* src, const std::string& target, int busyMs, const std::function<void(int, int)>& progress) {
  DbHandle dst = Open(target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, "Cannot create the copy");
  // The copy is flushed once at the end instead of at every step, and needs
  // no journal: a failed copy is thrown away whole.
  Exec(dst.get(), "PRAGMA synchronous=OFF; PRAGMA journal_mode=OFF", "Cannot prepare the copy");
  sqlite3_backup* backup = sqlite3_backup_init(dst.get(), "main", src, "main");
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
}

}  // namespace

void BackupSqliteDatabase(const std::string& source, const std::string& target,
                          const std::function<void(int copied, int total)>& progress) {
  DbHandle src = Open(source, SQLITE_OPEN_READONLY, "Cannot open the database to copy");
  // Why a bound: a writer holding an exclusive lock (a checkpoint, a rollback
  // journal) must delay the copy, not stop it; the same wait as a statement.
  const auto busyMs = static_cast<int>(vesk::rtl::SettingInt("VESK_BACKUP_BUSY_MS", 30000));
  sqlite3_busy_timeout(src.get(), busyMs);
  // One read transaction for the whole copy: every page comes from the same
  // snapshot, and writers elsewhere never make the copy start over.
  Exec(src.get(), "BEGIN", "Cannot begin reading the database to copy");
  Exec(src.get(), "SELECT count(*) FROM sqlite_master", "Cannot read the database to copy");

  // Why two ways: the bytes of the file copy at the speed of a plain file
  // copy, when the file alone holds the snapshot; otherwise SQLite's backup
  // copies the snapshot's pages wherever they are (file or WAL).
  const std::int64_t pageSize = QueryInt(src.get(), "PRAGMA page_size");
  const std::int64_t pageCount = QueryInt(src.get(), "PRAGMA page_count");
  if (pageSize > 0 && pageCount >= 0 && FileHoldsSnapshot(source, src.get()))
    CopyBytes(source, target, pageSize * pageCount, progress);
  else
    BackupPages(src.get(), target, busyMs, progress);
  if (progress) progress(1, 1);
  sqlite3_exec(src.get(), "COMMIT", nullptr, nullptr, nullptr);
  src.reset();

  const int fd = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
  const bool flushed = fd >= 0 && ::fsync(fd) == 0;
  if (fd >= 0) ::close(fd);
  if (!flushed) throw DbError(ErrorCategory::Connection, "Cannot flush the copy to disk: " + target);
}

}  // namespace vesk::db
