#pragma once

// A consistent copy of an SQLite database file while other connections (other
// workstations) keep reading and writing it. A plain file copy of a database in
// WAL mode can be torn or miss committed pages that still sit in the WAL. Here
// one read transaction fixes a snapshot; when the file alone holds it (after a
// passive checkpoint) its bytes are copied, otherwise SQLite's online backup
// copies the snapshot's pages from file and WAL.

#include <functional>
#include <string>

namespace vesk::db {

// Copies the database `source` into the new file `target` (replaced when it
// exists) from one read snapshot, in steps; `progress(copiedPages, totalPages)`
// runs after every step. The target is flushed to disk before returning.
// DbError(Connection) with SQLite's message on failure; the target may then
// hold a partial copy, which the caller removes.
void BackupSqliteDatabase(const std::string& source, const std::string& target,
                          const std::function<void(int copied, int total)>& progress = {});

}  // namespace vesk::db
