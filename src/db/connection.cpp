#include "db/connection.h"

#include <algorithm>
#include <utility>

#include "db/cursor/query.h"

using vesk::db::DbError;
using vesk::db::ErrorCategory;

TADOConnection::TADOConnection(std::string connectionString)
    : connection_string_(std::move(connectionString)) {}

TADOConnection::~TADOConnection() {
  try {
    Close();
  } catch (...) {
    // A destructor reports nothing; the handle is released regardless.
  }
  for (TADOQuery* q : std::vector<TADOQuery*>(queries_)) q->ConnectionClosing(true);
}

void TADOConnection::Open() {
  Close();
  driver_ = vesk::db::OpenDriver(connection_string_);
}

void TADOConnection::Close() {
  if (!driver_) return;
  for (TADOQuery* q : std::vector<TADOQuery*>(queries_)) q->ConnectionClosing(false);
  std::unique_ptr<vesk::db::Driver> driver = std::move(driver_);
  if (in_transaction_) {
    in_transaction_ = false;
    driver->Rollback();
  }
}

int TADOConnection::Execute(std::string_view sql, std::span<const Variant> params, vesk::db::SqlForm form) {
  return driver().Execute(sql, params, form);
}

void TADOConnection::GetTableNames(TStrings& list, bool systemTables) {
  list.Clear();
  for (const std::string& name : driver().TableNames(systemTables)) list.Add(name);
}

int TADOConnection::BeginTrans() {
  vesk::db::Driver& d = driver();
  if (in_transaction_) throw DbError(ErrorCategory::Transaction, "A transaction is already active");
  if (!d.Supports(vesk::db::DriverFeature::Transactions))
    throw DbError(ErrorCategory::Transaction, "The " + d.Name() + " driver does not support transactions");
  d.BeginTransaction();
  in_transaction_ = true;
  return 1;
}

void TADOConnection::CommitTrans() {
  vesk::db::Driver& d = driver();
  if (!in_transaction_) throw DbError(ErrorCategory::Transaction, "No transaction is active");
  d.Commit();  // a failed commit leaves the transaction open for a rollback
  in_transaction_ = false;
}

void TADOConnection::RollbackTrans() {
  vesk::db::Driver& d = driver();
  if (!in_transaction_) throw DbError(ErrorCategory::Transaction, "No transaction is active");
  in_transaction_ = false;
  d.Rollback();
}

bool TADOConnection::Supports(vesk::db::DriverFeature feature) const {
  return driver_ && driver_->Supports(feature);
}

vesk::db::Driver& TADOConnection::driver() {
  if (!driver_) throw DbError(ErrorCategory::Connection, "The connection is closed");
  return *driver_;
}

void TADOConnection::AttachQuery(TADOQuery* query) {
  if (std::find(queries_.begin(), queries_.end(), query) == queries_.end()) queries_.push_back(query);
}

void TADOConnection::DetachQuery(TADOQuery* query) { std::erase(queries_, query); }

vesk::db::ResultSet TADOConnection::TakeResultBuffer() { return std::exchange(spare_result_, {}); }

void TADOConnection::ReturnResultBuffer(vesk::db::ResultSet&& buffer) {
  constexpr std::size_t kKeepAtMost = 32u << 20;
  if (buffer.CapacityBytes() <= kKeepAtMost && buffer.CapacityBytes() > spare_result_.CapacityBytes()) {
    buffer.ClearRows();
    buffer.columns.clear();
    spare_result_ = std::move(buffer);
  }
}
