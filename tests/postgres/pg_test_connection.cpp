#include "postgres/pg_test_connection.h"

#include <cstdlib>
#include <stdexcept>

#include "db/sql/jet_postgres_schema.h"
#include "rtl/ansi_string.h"
#include "rtl/date_time.h"

namespace vesk::test {
namespace {

constexpr Oid kFloat4 = 700, kFloat8 = 701, kNumeric = 1700;

struct ResultDeleter {
  void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

bool Succeeded(const PGresult* r) {
  const ExecStatusType s = PQresultStatus(r);
  return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
}

}  // namespace

PgTestConnection::PgTestConnection(const TestDatabase& database) {
  const std::string info = "host=" + database.server + " user=" + database.user + " password=" + database.password +
                           " dbname=" + database.database + " client_encoding=UTF8";
  conn_.reset(PQconnectdb(info.c_str()));
  if (PQstatus(conn_.get()) != CONNECTION_OK)
    throw std::runtime_error("PostgreSQL connection failed: " + std::string(PQerrorMessage(conn_.get())));
  Execute("SET client_min_messages = warning");
}

void PgTestConnection::Execute(std::string_view sql) {
  Result r(PQexec(conn_.get(), std::string(sql).c_str()));
  if (!Succeeded(r.get())) throw std::runtime_error(PQresultErrorMessage(r.get()));
}

std::optional<std::string> PgTestConnection::QueryText(std::string_view sql) {
  const PgValue v = Value(sql);
  if (!v.ok) throw std::runtime_error(v.text);
  if (v.null) return std::nullopt;
  return v.text;
}

PgValue PgTestConnection::Value(std::string_view sql) {
  Result r(PQexec(conn_.get(), std::string(sql).c_str()));
  if (!Succeeded(r.get())) return {false, false, "<error: " + std::string(PQresultErrorMessage(r.get())) + ">"};
  if (PQntuples(r.get()) == 0 || PQnfields(r.get()) == 0 || PQgetisnull(r.get(), 0, 0)) return {true, true, ""};
  std::string text = PQgetvalue(r.get(), 0, 0);
  const Oid type = PQftype(r.get(), 0);
  // Floating and exact numbers read as the cursor writes a Double: the decimal comma.
  if (type == kFloat4 || type == kFloat8 || type == kNumeric) text = rtl::FloatToStr(std::strtod(text.c_str(), nullptr));
  return {true, false, text};
}

std::string PgTestConnection::Lines(std::string_view sql) {
  Result r(PQexec(conn_.get(), std::string(sql).c_str()));
  if (!Succeeded(r.get())) throw std::runtime_error(PQresultErrorMessage(r.get()));
  std::string out;
  for (int i = 0; i < PQntuples(r.get()); ++i) out.append(PQgetvalue(r.get(), i, 0)).append(1, '\n');
  return out;
}

const db::jet::SchemaTable* PgTestSchema::Table(std::string_view name) {
  const std::string folded = rtl::LowerCase(name);
  const std::string sql(db::jet::kPostgresColumnsSql);
  const char* params[] = {folded.c_str()};
  Result r(PQexecParams(connection_.Handle(), sql.c_str(), 1, nullptr, params, nullptr, nullptr, 0));
  if (!Succeeded(r.get())) throw std::runtime_error(PQresultErrorMessage(r.get()));
  if (PQntuples(r.get()) == 0) return nullptr;
  db::jet::SchemaTable& table = tables_[folded];
  table.columns.clear();
  for (int i = 0; i < PQntuples(r.get()); ++i) {
    const char* type = PQgetvalue(r.get(), i, 1);
    table.columns.push_back({PQgetvalue(r.get(), i, 0), db::jet::TypeOfPostgresColumn(type), type});
  }
  table.Sign();
  return &table;
}

}  // namespace vesk::test
