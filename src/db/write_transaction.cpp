/*
 * Scopes a transaction to an object: the constructor begins one only when none is active and the
 * driver supports transactions, and owned_ records that this object began it. Commit clears
 * owned_, so the destructor's rollback is skipped.
 */
#include "db/write_transaction.h"

#include "db/connection.h"

namespace vesk::db {

WriteTransaction::WriteTransaction(TADOConnection& connection) : connection_(connection) {
  // When joining an outer transaction, owned_ stays false, so neither Commit nor the destructor
  // touches it.
  if (connection_.InTransaction() || !connection_.Supports(DriverFeature::Transactions)) return;
  connection_.BeginTrans();
  owned_ = true;
}

WriteTransaction::~WriteTransaction() {
  if (!owned_ || !connection_.InTransaction()) return;
  try {
    connection_.RollbackTrans();
  } catch (...) {
    // Nothing more can be done here; the engine drops the transaction when
    // the connection closes.
  }
}

bool TakesWriteLockAtStart(const TADOConnection& connection) {
  return connection.Supports(DriverFeature::Transactions) && connection.Supports(DriverFeature::ImmediateTransactions);
}

bool WriteTransaction::HoldsWriteLock() const { return connection_.InTransaction() && TakesWriteLockAtStart(connection_); }

void WriteTransaction::Commit() {
  if (!owned_) return;
  connection_.CommitTrans();
  owned_ = false;
}

}  // namespace vesk::db
