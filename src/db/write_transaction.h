#pragma once

// One logical record (a stored file, a rewritten memo) written as one
// transaction, so a crash or a failure midway leaves the old record or the new
// one, never a mixture; and check-then-write on shared rows (create-if-missing,
// insert-if-absent, counters), which holds against other workstations when the
// transaction takes the write lock at its start.

class TADOConnection;

namespace vesk::db {

// True when transactions of `connection` take the database's write lock at
// their start (SQLite's BEGIN IMMEDIATE), so that writers of every process run
// one after another.
bool TakesWriteLockAtStart(const TADOConnection& connection);

// Begins a transaction on `connection` when its driver has them and none is
// active yet; when the caller already holds one (a module's own), the writes
// simply become part of it. Rolls back on destruction unless committed.
// Generators run their own statements on the same connection: draw the ids
// before constructing this, so no draw waits inside the transaction on a
// generator flag whose holder needs the write lock that this transaction has.
class WriteTransaction {
 public:
  // DbError when the transaction cannot begin (for instance the database
  // stays locked by another workstation beyond the busy timeout).
  explicit WriteTransaction(TADOConnection& connection);
  ~WriteTransaction();
  WriteTransaction(const WriteTransaction&) = delete;
  WriteTransaction& operator=(const WriteTransaction&) = delete;

  // Makes the writes permanent; DbError when the commit fails (the
  // destructor then rolls back).
  void Commit();

  // True when a transaction is active that took the database's write lock at
  // its start (SQLite's BEGIN IMMEDIATE): what is read inside it cannot be
  // changed by another workstation before the commit.
  bool HoldsWriteLock() const;

 private:
  TADOConnection& connection_;
  bool owned_ = false;
};

}  // namespace vesk::db
