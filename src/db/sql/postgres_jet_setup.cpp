#include "db/sql/postgres_jet_setup.h"

#include <charconv>

#include "db/sql/postgres_jet_sql.h"

namespace vesk::db {
namespace {

constexpr std::string_view kVersionMark = "-- vesk_jet version ";

int ParseVersion(std::string_view text) {
  int version = 0;
  std::from_chars(text.data(), text.data() + text.size(), version);
  return version;
}

}  // namespace

std::string_view PostgresJetSql() { return kPostgresJetSql; }

int PostgresJetVersion() {
  static const int version = [] {
    const std::string_view sql = PostgresJetSql();
    return sql.starts_with(kVersionMark) ? ParseVersion(sql.substr(kVersionMark.size())) : 0;
  }();
  return version;
}

int InstalledPostgresJetVersion(SqlSession& session) {
  // A count: a boolean reads as t, 1 or true depending on the client.
  if (session.QueryText("SELECT count(*) FROM pg_proc WHERE oid = to_regprocedure('vesk_jet.version()')") != "1")
    return 0;
  const std::optional<std::string> version = session.QueryText("SELECT vesk_jet.version()");
  return version ? ParseVersion(*version) : 0;
}

bool EnsurePostgresJetFunctions(SqlSession& session) {
  if (InstalledPostgresJetVersion(session) >= PostgresJetVersion()) return false;
  session.Begin();
  try {
    session.Execute("SELECT pg_advisory_xact_lock(hashtext('vesk_jet setup'))");
    // Another workstation may have installed them while this one waited.
    const bool install = InstalledPostgresJetVersion(session) < PostgresJetVersion();
    if (install) session.Execute(PostgresJetSql());
    session.Commit();
    return install;
  } catch (...) {
    try {
      session.Rollback();
    } catch (...) {  // the first failure is the one to report
    }
    throw;
  }
}

}  // namespace vesk::db
