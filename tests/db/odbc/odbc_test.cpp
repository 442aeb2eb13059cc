// The ODBC driver's own pieces: the connection strings it builds from the
// OLE DB ones, what it reads from statement texts, and what it does beyond
// the shared cursor tests, against Debian's SQLite ODBC driver.

#include <gtest/gtest.h>

#include <cstdlib>

#include "db/connection_kinds.h"
#include "db/odbc/odbc_connection_string.h"
#include "db/odbc/odbc_dbms.h"
#include "db/odbc/odbc_driver.h"
#include "db/odbc/odbc_result.h"
#include "db/odbc/odbc_statement_cache.h"
#include "db/cursor/query.h"
#include "db/cursor/select_source.h"
#include "db/db_backend_fixture.h"
#include "support/scoped_env.h"
#include "rtl/date_time.h"

namespace vesk::test {
namespace {

using vesk::db::ConnectionString;
using vesk::db::ErrorCategory;

std::optional<std::string> Odbc(const std::string& text) {
  return vesk::db::OdbcConnectionString(text, ConnectionString::Parse(text));
}

TEST(OdbcConnectionString, ProvidersMapToOdbcDriversOfTheSettings) {
  const std::string mssql = vesk::db::BuildConnection("MS SQL 2005", "srv\\inst", "sa", "p}w=d", "base").connection_string;
  const std::string oracle = vesk::db::BuildConnection("Oracle", "orcl", "scott", "tiger", "").connection_string;
  const std::string oracle1 = vesk::db::BuildConnection("Oracle1", "orcl", "scott", "", "").connection_string;
  const auto postgres = [](const char* server) {
    return vesk::db::BuildConnection("PostgreSQL", server, "agent", "p}w=d", "office").connection_string;
  };
  const std::string pgTail = ";Database=office;UID=agent;PWD={p}}w=d};Protocol=7.4-2;ByteaAsLongVarBinary=1;"
                             "UseServerSidePrepare=1";
  struct {
    int number;
    std::string text;
    const char* mssqlDriver;  // VESK_ODBC_DRIVER_MSSQL, nullptr: unset
    const char* oracleDriver;
    std::optional<std::string> expected;
  } cases[] = {
      {1, mssql, nullptr, nullptr, "Driver=FreeTDS;Server=srv\\inst;Database=base;UID=sa;PWD={p}}w=d}"},
      {2, mssql, "ODBC Driver 18 for SQL Server", nullptr,
       "Driver=ODBC Driver 18 for SQL Server;Server=srv\\inst;Database=base;UID=sa;PWD={p}}w=d}"},
      {3, oracle, nullptr, nullptr, "Driver=Oracle;DBQ=orcl;UID=scott;PWD=tiger"},
      {4, oracle1, nullptr, "Oracle 19 ODBC driver", "Driver=Oracle 19 ODBC driver;DBQ=orcl;UID=scott;PWD="},
      {5, "Provider=MSDASQL.1;User ID=u;Password=x;Extended Properties=\"DSN=Stats;Trusted=Yes;\"", nullptr, nullptr,
       "DSN=Stats;Trusted=Yes;UID=u;PWD=x"},
      {6, "Provider=MSDASQL.1;User ID=u;Extended Properties=\"DSN=Stats;UID=own\"", nullptr, nullptr, "DSN=Stats;UID=own"},
      // ODBC strings pass through as written.
      {7, "Driver={SQLite3};Database=/tmp/a b.db", nullptr, nullptr, "Driver={SQLite3};Database=/tmp/a b.db"},
      {8, "DSN=base;UID=x", nullptr, nullptr, "DSN=base;UID=x"},
      {9, "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=x.mdb", nullptr, nullptr, std::nullopt},
      {10, "Data Source=x", nullptr, nullptr, std::nullopt},
      // PostgreSQL: a host, host:port, a socket folder (its colon is no port).
      {11, postgres("db.office"), nullptr, nullptr, "Driver=PostgreSQL Unicode;Servername=db.office" + pgTail},
      {12, postgres("db.office:5433"), nullptr, nullptr,
       "Driver=PostgreSQL Unicode;Servername=db.office;Port=5433" + pgTail},
      {13, postgres("/run/postgresql"), nullptr, nullptr, "Driver=PostgreSQL Unicode;Servername=/run/postgresql" + pgTail},
      {14, postgres("/tmp/a:1"), nullptr, nullptr, "Driver=PostgreSQL Unicode;Servername=/tmp/a:1" + pgTail},
      {15, postgres("db.office"), nullptr, "PostgreSQL ANSI",
       "Driver=PostgreSQL ANSI;Servername=db.office" + pgTail},
  };
  for (const auto& c : cases) {
    // The PostgreSQL driver's setting follows the Oracle column.
    ScopedEnv a("VESK_ODBC_DRIVER_MSSQL", c.mssqlDriver), b("VESK_ODBC_DRIVER_ORACLE", c.oracleDriver),
        p("VESK_ODBC_DRIVER_POSTGRESQL", c.number >= 11 ? c.oracleDriver : nullptr);
    EXPECT_EQ(Odbc(c.text), c.expected) << "case " << c.number;
  }
  EXPECT_EQ(vesk::db::MaskedOdbcConnectionString("Driver=FreeTDS;PWD={p;w}}d};UID=sa;Password=x;pwd="),
            "Driver=FreeTDS;PWD=******;UID=sa;Password=******;pwd=");
  EXPECT_TRUE(vesk::db::HasOdbcAttribute("Driver=x; timeout =5", "Timeout"));
  EXPECT_FALSE(vesk::db::HasOdbcAttribute("Driver={a;Timeout=5}", "Timeout"));
}

class OdbcConnectTest : public AppDirTest {};

TEST_F(OdbcConnectTest, TheServerKindsConnectThroughTheirOdbcDrivers) {
  // The SQL Server kind, with the driver setting pointed at the SQLite ODBC
  // driver: the catalog item becomes its Database, a real file.
  const std::string file = (appDir() / "server.db").string();
  {
    ScopedEnv driver("VESK_ODBC_DRIVER_MSSQL", "SQLite3");
    TADOConnection c(vesk::db::BuildConnection("MS SQL 2005", "srv", "sa", "secret", file).connection_string);
    ASSERT_TRUE(Succeeds([&] { c.Open(); }));
    EXPECT_EQ(c.driver().Name(), "ODBC");
    c.Execute("create table t (a int)");
    EXPECT_EQ(c.Execute("insert into t values (1)"), 1);
  }
  EXPECT_TRUE(std::filesystem::exists(file));

  // Drivers that are not installed: the message shows the ODBC string, never
  // the password.
  struct {
    std::string kind;
    std::string message;
  } cases[] = {
      {"MS SQL 2005", "Cannot connect through ODBC (Driver=vesk-none;Server=srv;Database=db;UID=sa;PWD=******)"},
      {"Oracle", "Cannot connect through ODBC (Driver=vesk-none;DBQ=srv;UID=sa;PWD=******)"},
  };
  for (const auto& c : cases) {
    ScopedEnv a("VESK_ODBC_DRIVER_MSSQL", "vesk-none"), b("VESK_ODBC_DRIVER_ORACLE", "vesk-none");
    TADOConnection conn(vesk::db::BuildConnection(c.kind, "srv", "sa", "secret", "db").connection_string);
    try {
      conn.Open();
      FAIL() << c.kind << " connected";
    } catch (const vesk::db::DbError& e) {
      EXPECT_EQ(e.category(), ErrorCategory::Connection);
      EXPECT_EQ(e.message(), c.message);
      EXPECT_NE(e.engineMessage().find("vesk-none"), std::string::npos) << e.engineMessage();  // the manager's word
      EXPECT_EQ(std::string(e.what()).find("secret"), std::string::npos);
    }
    EXPECT_FALSE(conn.Connected());
  }
}

TEST_F(OdbcConnectTest, IndexSchemaAliasesNamesAndErrors) {
  TADOConnection c("Driver=SQLite3;Database=" + (appDir() / "x.db").string());
  ASSERT_TRUE(Succeeds([&] { c.Open(); }));
  c.Execute("create table \"Клиенты\" (id integer, \"Имя\" varchar(30), city varchar(20))");
  c.Execute("create unique index ix_name on \"Клиенты\" (\"Имя\", city)");
  c.Execute("create index ix_city on \"Клиенты\" (city)");
  c.Execute("insert into \"Клиенты\" values (1, 'Иванов', 'Тверь'), (2, 'Петров', 'Тула')");

  // The index schema: one row per index column, by position.
  std::vector<vesk::db::IndexColumnInfo> indexes = c.driver().IndexColumns("Клиенты");
  std::sort(indexes.begin(), indexes.end(), [](const auto& a, const auto& b) {
    return std::tie(a.index, a.ordinal) < std::tie(b.index, b.ordinal);
  });
  ASSERT_EQ(indexes.size(), 3u);
  EXPECT_EQ(indexes[0].index, "ix_city");
  EXPECT_FALSE(indexes[0].unique);
  EXPECT_EQ(indexes[1].index, "ix_name");
  EXPECT_EQ(indexes[1].table, "Клиенты");
  EXPECT_EQ(indexes[1].ordinal, 1);
  EXPECT_EQ(indexes[1].column, "Имя");
  EXPECT_TRUE(indexes[1].unique);
  EXPECT_EQ(indexes[2].ordinal, 2);
  EXPECT_EQ(indexes[2].column, "city");

  // The driver names an aliased column by its alias; the statement's own
  // text says which column it is, so the cursor still edits the right one.
  TADOQuery q(&c);
  q.SetSQLText("select id, \"Имя\" as who, city || '!' as loud from \"Клиенты\" order by id");
  ASSERT_TRUE(Succeeds([&] { q.Open(); }));
  EXPECT_EQ(q.FieldByName("who").DataType(), TFieldType::ftString);
  EXPECT_EQ(q.FieldByName("who").Size(), 30);
  EXPECT_TRUE(q.FieldByName("loud").ReadOnly());
  q.Edit();
  q.FieldByName("who").SetAsString("Сидоров");
  ASSERT_TRUE(Succeeds([&] { q.Post(); }));
  TADOQuery check(&c);
  check.SetSQLText("select \"Имя\" from \"Клиенты\" where id = 1");
  check.Open();
  EXPECT_EQ(check.Fields(0).AsString(), "Сидоров");

  // Errors carry the engine's text and native code.
  try {
    c.Execute("select * from nowhere");
    FAIL() << "no error";
  } catch (const vesk::db::DbError& e) {
    EXPECT_EQ(e.category(), ErrorCategory::Statement);
    EXPECT_NE(e.engineMessage().find("no such table: nowhere"), std::string::npos);
    EXPECT_EQ(e.nativeCode(), 1);  // SQLITE_ERROR
  }
  EXPECT_TRUE(FailsWith([&] { TADOQuery b(&c); b.SetSQLText("select ?"); b.Parameters() = {Variant(1), Variant(2)}; b.Open(); },
                        ErrorCategory::Statement, "Cannot bind parameter 2"));
}

TEST_F(OdbcConnectTest, LongValuesReadInPiecesKeepTheirBytes) {
  // One buffer serves every column: a blob of odd length grows it to an odd
  // size, and the wide text read after it must still land whole.
  TADOConnection c("Driver=SQLite3;Database=" + (appDir() / "pieces.db").string());
  ASSERT_TRUE(Succeeds([&] { c.Open(); }));
  std::string text;
  for (int i = 0; text.size() < 12000; ++i) text += std::to_string(i % 10);
  c.Execute("create table p (b blob, t text)");
  c.Execute("insert into p values (zeroblob(9001), '" + text + "')");
  // Texts as UTF-16, as a server's driver gives them; the driver manager
  // converts for this narrow driver.
  auto& driver = dynamic_cast<vesk::db::OdbcDriver&>(c.driver());
  const_cast<vesk::db::OdbcHandle&>(driver.connection()).set_wide(true);
  vesk::db::ResultSet rs;
  ASSERT_TRUE(Succeeds([&] { driver.Prepare("select b, t from p")->FetchAll(rs); }));
  ASSERT_EQ(rs.RowCount(), 1u);
  EXPECT_EQ(rs.Value(0, 0).AsBytes().size(), 9001u);
  EXPECT_EQ(rs.Value(0, 1).AsString(), text);
}

// Statements stay prepared between runs: each run binds its own values, a
// failed run leaves no trace in the next, and a change of definitions shows.
TEST_F(OdbcConnectTest, KeptStatementsRunAgainWithNewValuesAndDefinitions) {
  TADOConnection c("Driver=SQLite3;Database=" + (appDir() / "kept.db").string());
  ASSERT_TRUE(Succeeds([&] { c.Open(); }));
  c.Execute("create table k (id integer primary key, name text)");
  const auto insert = [&](int id, const std::string& name) {
    const Variant values[] = {Variant(id), Variant(name)};
    c.Execute("insert into k (id, name) values (?, ?)", values);
  };
  const auto row = [&](int id) {
    TADOQuery q(&c);
    q.SetSQLText("select * from k where id = ?");
    q.Parameters() = {Variant(id)};
    q.Open();
    std::vector<std::string> values;
    for (int i = 0; i < q.FieldCount() && !q.Eof(); ++i) values.push_back(q.Fields(i).AsString());
    return values;
  };
  ASSERT_TRUE(Succeeds([&] { insert(1, "один"); }));
  ASSERT_TRUE(Succeeds([&] { insert(2, "два"); }));
  EXPECT_FALSE(Succeeds([&] { insert(2, "снова"); }));  // the key is taken
  ASSERT_TRUE(Succeeds([&] { insert(3, "три"); }));
  EXPECT_EQ(row(1), (std::vector<std::string>{"1", "один"}));
  EXPECT_EQ(row(3), (std::vector<std::string>{"3", "три"}));
  EXPECT_TRUE(row(4).empty());
  c.Execute("alter table k add column note text default 'x'");
  EXPECT_EQ(row(2), (std::vector<std::string>{"2", "два", "x"}));
  c.Execute("drop table k");
  c.Execute("create table k (id integer, other text)");
  c.Execute("insert into k values (2, 'иное')");
  EXPECT_EQ(row(2), (std::vector<std::string>{"2", "иное"}));
}

TEST(OdbcStatementText, DefinitionChangesAreRecognised) {
  struct {
    const char* sql;
    bool changes;
  } cases[] = {
      {"create table t (a int)", true},
      {"  ALTER TABLE t ADD b int", true},
      {"drop index ix", true},
      {"truncate table t", true},
      {"exec sp_rename 't', 'u'", false},
      {"select * from t; Drop Table t", true},
      {"select created, dropped, \"Create_date\" from t", false},
      {"insert into t (alter_ego) values (?)", false},
      {"update t set a = 1 where b = ?", false},
  };
  for (const auto& c : cases) EXPECT_EQ(vesk::db::ChangesDefinitions(c.sql), c.changes) << c.sql;
}

TEST(OdbcStatementText, SingleTableSelects) {
  struct {
    int number;
    const char* sql;
    std::string table;  // "" when not a plain single-table select
    std::vector<std::string> columns;  // per item, "*" for a star, "" for an expression
  } cases[] = {
      {1, "select * from t", "t", {"*"}},
      {2, "SELECT a, b AS c, d e, t.f, [g h], \"i\" FROM [My Table] WHERE x = 1", "My Table",
       {"a", "b", "d", "f", "g h", "i"}},
      {3, "select distinct top 5 a, count(*), a+1, 'x' as s, (b) from dbo.t x order by a", "t", {"a", "", "", "", ""}},
      {12, "select a from t where b in (select b from u join v on 1=1)", "", {}},
      {4, "select a from t join u on t.id = u.id", "", {}},
      {5, "select a from t, u", "", {}},
      {6, "select a from (select a from t)", "", {}},
      {7, "select a from t union select a from u", "", {}},
      {8, "-- note\nselect /* x */ t.*, a from t as q;", "t", {"*", "a"}},
      {9, "update t set a = 1", "", {}},
      {10, "select f(a, b) as c, a from t left join u on 1=1", "", {}},
      {11, "select 'from' as x from t", "t", {""}},
  };
  for (const auto& c : cases) {
    const auto parsed = vesk::db::ParseSingleTableSelect(c.sql);
    if (c.table.empty()) {
      EXPECT_FALSE(parsed) << "case " << c.number;
      continue;
    }
    ASSERT_TRUE(parsed) << "case " << c.number;
    EXPECT_EQ(parsed->table, c.table) << "case " << c.number;
    std::vector<std::string> columns;
    for (const auto& item : parsed->items) columns.push_back(item.star ? "*" : item.column);
    EXPECT_EQ(columns, c.columns) << "case " << c.number;
  }
}

TEST(OdbcStatementText, SelectShapes) {
  struct {
    int number;
    const char* sql;
    std::vector<std::string> sources;  // "schema.table alias", "(…) alias" for a subquery; empty: not parsed
    std::vector<std::string> items;    // "qualifier.column", "*" and "q.*"
  } cases[] = {
      {1, "select c.id, p.code as pc from node c join node p on p.id = c.parent where c.id > 1",
       {".node c", ".node p"}, {"c.id", "p.code"}},
      {2, "select * from aux.acc a, t left outer join u using (id) order by 1", {"aux.acc a", ".t ", ".u "}, {"*"}},
      {3, "select x.*, y.code from node x cross join (select id, code from node) as y", {".node x", "(…) y"},
       {"x.*", "y.code"}},
      {4, "select a from t natural join u on (a = (select 1)) ; ", {".t ", ".u "}, {".a"}},
      {5, "select a from t union all select a from u", {}, {}},
      {6, "with q as (select 1) select * from q", {}, {}},
      {7, "select a from t join", {}, {}},
  };
  for (const auto& c : cases) {
    const auto shape = vesk::db::ParseSelectShape(c.sql);
    if (c.sources.empty()) {
      EXPECT_FALSE(shape) << "case " << c.number;
      continue;
    }
    ASSERT_TRUE(shape) << "case " << c.number;
    std::vector<std::string> sources, items;
    for (const auto& s : shape->sources)
      sources.push_back(s.table.empty() ? "(…) " + s.alias : s.schema + "." + s.table + " " + s.alias);
    for (const auto& i : shape->items) items.push_back(i.star ? (i.qualifier.empty() ? "*" : i.qualifier + ".*")
                                                               : i.qualifier + "." + i.column);
    EXPECT_EQ(sources, c.sources) << "case " << c.number;
    EXPECT_EQ(items, c.items) << "case " << c.number;
  }
}

TEST(OdbcStatementText, OneSqliteStatementAtATime) {
  using vesk::db::SingleSqliteStatement;
  EXPECT_EQ(SingleSqliteStatement("insert into t values (1); -- done\n"), "insert into t values (1)");
  EXPECT_EQ(SingleSqliteStatement("select ';' as x;;"), "select ';' as x");
  EXPECT_EQ(SingleSqliteStatement("select 1"), "select 1");
  const std::string trigger = "create trigger tr after insert on t begin update u set n = n + 1; end";
  EXPECT_EQ(SingleSqliteStatement(trigger + ";"), trigger);
  EXPECT_TRUE(FailsWith([&] { SingleSqliteStatement("insert into t values (1); drop table t"); }, ErrorCategory::Statement,
                        "Only one statement can run at a time; text follows the first: drop table t"));
  EXPECT_TRUE(FailsWith([&] { SingleSqliteStatement(" ; -- nothing"); }, ErrorCategory::Statement, "The statement is empty"));
}

TEST(OdbcValues, DateTimeTextsAndDeclaredTypes) {
  using vesk::rtl::EncodeDateTime;
  struct {
    const char* text;
    std::optional<double> expected;
  } dates[] = {
      {"2024-05-01 10:30:15.250", EncodeDateTime({2024, 5, 1}, {10, 30, 15, 250}).Value()},
      {"2024-05-01", EncodeDateTime({2024, 5, 1}, {}).Value()},
      {"2024-05-01T10:30:15", EncodeDateTime({2024, 5, 1}, {10, 30, 15, 0}).Value()},
      {"10:30:15.1234567", EncodeDateTime({1899, 12, 30}, {10, 30, 15, 123}).Value()},
      {"2024-05-01 10:30:15.0000000 +03:00", EncodeDateTime({2024, 5, 1}, {10, 30, 15, 0}).Value()},
      {"1899-12-29 06:00:00", -1.25},
      {"2024-02-30", std::nullopt},
      {"soon", std::nullopt},
      {"2024-05-01 25:00:00", std::nullopt},
  };
  for (const auto& d : dates) {
    const auto v = vesk::db::OdbcDateTimeText(d.text);
    ASSERT_EQ(v.has_value(), d.expected.has_value()) << d.text;
    if (v) {
      EXPECT_NEAR(*v, *d.expected, 1e-9) << d.text;
    }
  }
  struct {
    SQLSMALLINT sqlType;
    const char* typeName;
    SQLULEN size;
    const char* declared;
  } types[] = {
      {SQL_VARCHAR, "varchar", 40, "varchar(40)"}, {SQL_WVARCHAR, "nvarchar", 10, "nvarchar(10)"},
      {SQL_WLONGVARCHAR, "nvarchar", 0, "memo"},   {SQL_LONGVARCHAR, "text", 2147483647, "text"},
      {SQL_VARCHAR, "VARCHAR2", 5, "VARCHAR2(5)"}, {SQL_DECIMAL, "NUMBER", 10, "NUMBER"},
      {SQL_INTEGER, "", 10, "integer"},            {SQL_TYPE_TIMESTAMP, "", 23, "datetime"},
      {SQL_LONGVARBINARY, "image", 0, "image"},    {SQL_VARCHAR, "counter", 255, "counter(255)"},
  };
  for (const auto& t : types) EXPECT_EQ(vesk::db::DeclaredTypeOf(t.sqlType, t.typeName, t.size), t.declared) << t.typeName;
}

}  // namespace
}  // namespace vesk::test
