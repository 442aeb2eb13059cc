#include "db/sqlite/sqlite_statement_cache.h"

namespace vesk::db {

SqliteStatementCache::SqliteStatementCache(std::size_t capacity) : capacity_(capacity) {
  entries_.reserve(capacity);
}

SqliteStatementCache::~SqliteStatementCache() { Close(); }

SqliteStatementCache::Lease SqliteStatementCache::Find(std::string_view sql) {
  if (closed_) return {};
  for (Entry& e : entries_) {
    if (!e.inUse && e.sql.size() == sql.size() && e.sql == sql) {
      e.inUse = true;
      e.lastUse = ++clock_;
      return {e.stmt, true};
    }
  }
  return {};
}

bool SqliteStatementCache::Adopt(std::string_view sql, sqlite3_stmt* stmt) {
  if (closed_ || capacity_ == 0) return false;
  if (entries_.size() < capacity_) {
    entries_.push_back({std::string(sql), stmt, ++clock_, true});
    return true;
  }
  Entry* victim = nullptr;
  for (Entry& e : entries_)
    if (!e.inUse && (!victim || e.lastUse < victim->lastUse)) victim = &e;
  if (!victim) return false;
  sqlite3_finalize(victim->stmt);
  *victim = {std::string(sql), stmt, ++clock_, true};
  return true;
}

void SqliteStatementCache::Release(const Lease& lease) {
  if (!lease.stmt) return;
  if (lease.cached) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (it->stmt != lease.stmt) continue;
      if (closed_) {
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
  std::erase_if(entries_, [](const Entry& e) {
    if (e.inUse) return false;
    sqlite3_finalize(e.stmt);
    return true;
  });
}

}  // namespace vesk::db
