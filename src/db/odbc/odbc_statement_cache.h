#pragma once

// Idle prepared ODBC statements of one connection, keyed by the text the
// driver prepares (a Jet statement's translation, itself cached against the
// tables' definitions). A repeated statement then skips the driver's prepare: on a server that is a parse and a describe round trip
// before the run, and a deallocation after it, where a reused statement costs
// the run alone. A statement in use is out of the cache, so a second user of
// the same text prepares its own.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/odbc/odbc_handle.h"
#include "db/odbc/odbc_result.h"

namespace vesk::db {

// A prepared statement with what is known of it across runs.
struct PreparedOdbcStatement {
  std::string text;  // the text the driver prepared, the cache's key
  OdbcHandle stmt;
  // The result columns as last described, base columns resolved; empty until
  // a run described them.
  std::vector<OdbcColumn> columns;
  std::uint64_t generation = 0;  // the cache's generation it was prepared in
  int columnCount = -1;          // result columns of the last run; -1 before one
};

// Whether `sql` may change the definitions of tables (CREATE, ALTER, DROP,
// TRUNCATE or RENAME anywhere in it as a word, a batch's later statements
// too): such a statement is not kept, and clears the cache, since statements
// prepared before may read definitions it changes.
bool ChangesDefinitions(std::string_view sql);

class OdbcStatementCache {
 public:
  explicit OdbcStatementCache(std::size_t capacity) : capacity_(capacity) {}

  // An idle statement prepared from `text`, out of the cache.
  std::optional<PreparedOdbcStatement> Take(std::string_view text);
  // Keeps `statement` for the next user of its key, in place of the least
  // recently used one when full; a statement of an earlier generation is freed.
  void Keep(PreparedOdbcStatement statement);
  // Frees the idle statements; those in use are freed when they come back
  // (the definitions they were prepared against changed).
  void Clear();
  std::uint64_t generation() const { return generation_; }

 private:
  struct Entry {
    std::size_t hash;  // of the text: statements of one shape differ late in their texts
    std::uint64_t lastUse;
    PreparedOdbcStatement statement;
  };

  std::size_t capacity_;
  std::uint64_t clock_ = 0;
  std::uint64_t generation_ = 0;
  std::vector<Entry> entries_;
};

}  // namespace vesk::db
