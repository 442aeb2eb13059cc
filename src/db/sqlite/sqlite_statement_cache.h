#pragma once

// A small per-connection LRU cache of prepared SQLite statements keyed by the
// statement text as the caller gave it, so the many short statements the
// library repeats (typed single-value reads, generator updates) skip the
// parser. A statement in use is never handed out twice: a second user of the
// same text gets a fresh, uncached one.

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "db/cursor/result_set.h"

namespace vesk::db {

class SqliteStatementCache {
 public:
  explicit SqliteStatementCache(std::size_t capacity);
  SqliteStatementCache(const SqliteStatementCache&) = delete;
  SqliteStatementCache& operator=(const SqliteStatementCache&) = delete;
  // Finalizes every idle statement; statements still leased are finalized at
  // their release.
  ~SqliteStatementCache();

  // A statement's result columns as last described, and the statement's
  // re-prepare count then: a schema change re-prepares the statement (a
  // "select *" may then have other columns) and so asks for a new description.
  struct Description {
    std::vector<ColumnInfo> columns;
    int reprepares = -1;
  };

  struct Lease {
    sqlite3_stmt* stmt = nullptr;
    bool cached = false;
    Description* description = nullptr;  // kept with a cached statement; null otherwise
  };

  // An idle cached statement for `sql`, nullptr-stmt lease when there is none.
  Lease Find(std::string_view sql);
  // Keeps `stmt` (prepared from `sql`) for reuse when there is room or an idle
  // entry to evict; the lease of it, cached or not.
  Lease Adopt(std::string_view sql, sqlite3_stmt* stmt);
  // Resets and unbinds a cached statement for its next user; finalizes an
  // uncached one (or any, once the cache is closed).
  void Release(const Lease& lease);
  // Finalizes the idle statements and stops caching (before the database closes).
  void Close();
  // Forgets every statement: idle ones now, leased ones at their release
  // (their translation read definitions that changed).
  void Forget();

 private:
  struct Entry {
    std::size_t hash;  // of sql: statements of one shape differ only late in their texts
    std::string sql;
    sqlite3_stmt* stmt;
    std::uint64_t lastUse;
    bool inUse;
    std::unique_ptr<Description> description;  // on the heap: leases point to it while entries move
    bool stale = false;  // finalized at its release
  };

  std::size_t capacity_;
  std::uint64_t clock_ = 0;
  bool closed_ = false;
  std::vector<Entry> entries_;
};

}  // namespace vesk::db
