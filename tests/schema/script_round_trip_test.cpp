// A table carried to a second database through its generated scripts
// (create, insert, indexes) comes out value for value as it went in, from the
// embedded database (Access dialect) and from a server dialect through ODBC.

#include <gtest/gtest.h>

#include <cmath>

#include "db/connection_kinds.h"
#include "db/cursor/query.h"
#include "support/api_fixture.h"

namespace vesk::test {
namespace {

struct Source {
  std::string name;
  int dialect;
  bool odbc;
};

void PrintTo(const Source& s, std::ostream* os) { *os << s.name; }

class ScriptRoundTrip : public ApiTest, public ::testing::WithParamInterface<Source> {
 protected:
  std::unique_ptr<vesk_api_032> Open(const std::string& connection, int dialect) {
    auto api = std::make_unique<vesk_api_032>(0, nullptr, false, HostCallback(), nullptr, &log_);
    api->SetConnectionString(connection, dialect);
    int err = 0;
    api->dbConnect(err);
    EXPECT_EQ(err, 0) << api->LastMessage();
    return api;
  }

  static void ExpectSame(TField& field, const Variant& expected) {
    switch (expected.kind()) {
      case Variant::Kind::Float: EXPECT_EQ(field.AsFloat(), expected.AsFloat()); break;
      case Variant::Kind::DateTime:  // the same instant to the millisecond, as the literals carry it
        EXPECT_EQ(vesk::rtl::FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", field.AsDateTime()),
                  vesk::rtl::FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", expected.AsDateTime()));
        break;
      case Variant::Kind::Bool: EXPECT_EQ(field.AsBoolean(), expected.AsBoolean()); break;
      case Variant::Kind::Int: EXPECT_EQ(field.AsLargeInt(), expected.AsInt64()); break;
      default: EXPECT_EQ(field.AsString(), expected.AsString()); break;
    }
  }

  static void Run(vesk_api_032& api, const TStringList& script) {
    for (const auto& statement : script.Lines()) {
      int err = 0;
      api.dbExecuteQuery(err, statement);
      ASSERT_EQ(err, 0) << api.LastMessage() << "\n" << statement;
    }
  }
};

TEST_P(ScriptRoundTrip, EveryTypeAndAwkwardValueArrivesUnchanged) {
  const Source& source = GetParam();
  const std::string sourceFile = (appDir() / "system" / "source.db").string();
  auto from = Open(source.odbc ? "Driver=SQLite3;Database=" + sourceFile
                               : "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + sourceFile,
                   source.dialect);
  auto to = Open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + (appDir() / "system" / "target.db").string(),
                 vesk::db::kDialectAccess);
  int err = 0;
  from->dbExecuteQuery(err,
                       "create table every_type (i integer, si smallint, bi bigint, b bit, f float, m money, "
                       "d datetime, dt date, t varchar(80), memo_text memo)");
  ASSERT_EQ(err, 0) << from->LastMessage();
  from->dbExecuteQuery(err, "create unique index every_type_key on every_type (i, si)");
  ASSERT_EQ(err, 0) << from->LastMessage();

  using vesk::rtl::EncodeDateTime;
  struct Row {
    int i;
    Variant si, bi, b, f, m, d, dt, t, memo;
  };
  const std::vector<Row> rows{
      {1, 7, std::int64_t{1} << 40, true, 1e-7, 12.34, EncodeDateTime({2024, 2, 29}, {23, 59, 58, 0}),
       EncodeDateTime({1999, 12, 31}, {}), "O'Brien \"quoted\" `grave`", "line one\nline two\r\nПривет, мир"},
      {2, -7, -(std::int64_t{1} << 40), false, 123456789.123456789, -0.01, EncodeDateTime({1970, 1, 1}, {0, 0, 1, 0}),
       EncodeDateTime({2100, 6, 15}, {}), "'", "''\n'"},
      {3, Variant(), Variant(), Variant(), Variant(), Variant(), Variant(), Variant(), Variant(), Variant()},
      {4, 0, 0, true, 1e300, -2.5, EncodeDateTime({2024, 7, 1}, {12, 30, 45, 0}), Variant(), "",
       "tab\there; semicolon -- not a comment /* nor this */"},
  };
  {
    TADOQuery* q = from->dbGetCursor(err, "select * from every_type", 0, 1);
    ASSERT_EQ(err, 0) << from->LastMessage();
    for (const Row& r : rows) {
      q->Append();
      const Variant values[] = {r.i, r.si, r.bi, r.b, r.f, r.m, r.d, r.dt, r.t, r.memo};
      for (int c = 0; c < 10; ++c)
        if (!values[c].IsNull()) q->Fields(c).SetAsVariant(values[c]);
      q->Post();
    }
    from->dbCloseCursor(err, q);
  }

  TStringList create, insert, indexes;
  EXPECT_EQ(from->Internal_Generate_Create_Table_Script(err, "every_type", &create), "");
  ASSERT_EQ(err, 0) << from->LastMessage();
  EXPECT_EQ(from->Internal_Generate_Insert_Data_Table_Script(err, "every_type", &insert), "");
  ASSERT_EQ(err, 0) << from->LastMessage();
  from->Internal_Generate_Indexes_Table_Script(err, "every_type", &indexes);
  ASSERT_EQ(err, 0) << from->LastMessage();
  ASSERT_EQ(insert.Count(), static_cast<int>(rows.size()));
  Run(*to, create);
  Run(*to, insert);
  indexes.Delete(0);  // the target has no index to drop yet
  Run(*to, indexes);

  TADOQuery* a = from->dbGetCursor(err, "select * from every_type order by i", 1, 1);
  ASSERT_EQ(err, 0) << from->LastMessage();
  TADOQuery* b = to->dbGetCursor(err, "select * from every_type order by i", 1, 1);
  ASSERT_EQ(err, 0) << to->LastMessage();
  ASSERT_EQ(a->RecordCount(), b->RecordCount());
  ASSERT_EQ(a->FieldCount(), b->FieldCount());
  for (int row = 0; !a->Eof(); a->Next(), b->Next(), ++row) {
    const Row& in = rows[static_cast<std::size_t>(row)];
    const Variant values[] = {in.i, in.si, in.bi, in.b, in.f, in.m, in.d, in.dt, in.t, in.memo};
    for (int c = 0; c < a->FieldCount(); ++c) {
      TField& x = a->Fields(c);
      TField& y = b->Fields(c);
      SCOPED_TRACE("row " + std::to_string(row) + ", column " + x.FieldName());
      ASSERT_EQ(x.IsNull(), values[c].IsNull());
      ASSERT_EQ(y.IsNull(), values[c].IsNull());
      if (values[c].IsNull()) continue;
      // The target holds what the source holds; the embedded source also
      // holds exactly what went in (the SQLite ODBC driver keeps doubles to
      // 15 digits only).
      ExpectSame(y, x.AsVariant());
      if (!source.odbc) ExpectSame(x, values[c]);
    }
  }
  from->dbCloseCursor(err, a);
  to->dbCloseCursor(err, b);
  EXPECT_EQ(to->dbGetIntFromQuery(err, "select count(*) from sqlite_master where name='every_type_key'", 0), 1);
}

INSTANTIATE_TEST_SUITE_P(Sources, ScriptRoundTrip,
                         ::testing::Values(Source{"Embedded", vesk::db::kDialectAccess, false},
                                           Source{"MsSqlOverOdbc", vesk::db::kDialectMsSql, true}),
                         [](const auto& p) { return p.param.name; });

}  // namespace
}  // namespace vesk::test
