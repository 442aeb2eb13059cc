/*
 * Keeps prepared SQLite statements in a fixed-capacity vector, matched by hash and then by exact
 * text, and hands each one to a single user at a time. Find marks an idle match in use and stamps
 * it with a rising clock. Adopt stores a newly prepared statement, evicting the least recently
 * used idle entry when the cache is full. Release resets a cached statement for reuse or finalizes
 * it; Close and Forget finalize idle entries at once and mark leased ones stale.
 */
#include "db/sqlite/sqlite_statement_cache.h"

#include <functional>

namespace vesk::db {

SqliteStatementCache::SqliteStatementCache(std::size_t capacity) : capacity_(capacity) {
  entries_.reserve(capacity);
}

SqliteStatementCache::~SqliteStatementCache() { Close(); }

SqliteStatementCache::Lease SqliteStatementCache::Find(std::string_view sql) {
  if (closed_) return {};
  const std::size_t hash = std::hash<std::string_view>{}(sql);
  for (Entry& e : entries_) {
    if (!e.inUse && e.hash == hash && e.sql == sql) {
      e.inUse = true;
      e.lastUse = ++clock_;
      return {e.stmt, true, e.description.get()};
    }
  }
  return {};
}

SqliteStatementCache::Lease SqliteStatementCache::Adopt(std::string_view sql, sqlite3_stmt* stmt) {
  if (closed_ || capacity_ == 0) return {stmt, false, nullptr};
  Entry* entry = nullptr;
  if (entries_.size() < capacity_) {
    entry = &entries_.emplace_back();
  } else {
    for (Entry& e : entries_)
      if (!e.inUse && (!entry || e.lastUse < entry->lastUse)) entry = &e;
    // Every entry is leased, so the new statement is returned uncached and Release will finalize
    // it.
    if (!entry) return {stmt, false, nullptr};
    sqlite3_finalize(entry->stmt);
  }
  *entry = {std::hash<std::string_view>{}(sql), std::string(sql), stmt, ++clock_, true,
            std::make_unique<Description>()};
  return {stmt, true, entry->description.get()};
}

void SqliteStatementCache::Release(const Lease& lease) {
  if (!lease.stmt) return;
  if (lease.cached) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (it->stmt != lease.stmt) continue;
      // A stale entry, or any entry once the cache is closed, is finalized and dropped instead of
      // reset, so statements forgotten while leased never return to use.
      if (closed_ || it->stale) {
        sqlite3_finalize(it->stmt);
        entries_.erase(it);
      } else {
        sqlite3_reset(it->stmt);
        sqlite3_clear_bindings(it->stmt);
        it->inUse = false;
      }
      return;
    }
  }
  sqlite3_finalize(lease.stmt);
}

void SqliteStatementCache::Close() {
  closed_ = true;
  Forget();
}

void SqliteStatementCache::Forget() {
  std::erase_if(entries_, [](Entry& e) {
    if (e.inUse) {
      e.stale = true;
      return false;
    }
    sqlite3_finalize(e.stmt);
    return true;
  });
}

}  // namespace vesk::db
