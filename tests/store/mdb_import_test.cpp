// Access files moved into the embedded database and the SQLite ODBC target,
// compared table by table with what mdb-export (mdbtools' own exporter, an
// independent reader of the same files) reads.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "db/connection.h"
#include "db/cursor/result_set.h"
#include "db/db_error.h"
#include "db/mdb/mdb_copy.h"
#include "db/mdb/mdb_file.h"
#include "rtl/date_time.h"
#include "store/mdb_import.h"
#include "support/app_dir_fixture.h"

namespace {

namespace fs = std::filesystem;
using vesk::db::mdb::JetType;
using vesk::db::mdb::MdbFile;

std::string AccessFile(const std::string& name) {
  return std::string(std::getenv("VESK_TEST_DATA")) + "/access/" + name;
}

std::string Quoted(const std::string& s) { return "'" + s + "'"; }

// The standard output of a shell command.
std::string Shell(const std::string& command) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return out;
  char buf[65536];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  ::pclose(p);
  return out;
}

// mdb-export's CSV: quoted fields may hold commas, doubled quotes and line
// breaks; the header row is left out.
std::vector<std::vector<std::string>> ParseCsv(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> row;
  std::string field;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      row.push_back(std::move(field));
      field.clear();
    } else if (c == '\n') {
      row.push_back(std::move(field));
      field.clear();
      rows.push_back(std::move(row));
      row.clear();
    } else {
      field += c;
    }
  }
  if (!rows.empty()) rows.erase(rows.begin());
  return rows;
}

std::string Hex(const Bytes& b) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (std::uint8_t x : b) {
    out += digits[x >> 4];
    out += digits[x & 15];
  }
  return out;
}

bool Numeric(JetType t) {
  return t == JetType::Byte || t == JetType::Integer || t == JetType::Long || t == JetType::Currency ||
         t == JetType::Single || t == JetType::Double || t == JetType::Decimal;
}

// A number to the precision the export keeps for every numeric type (Single
// has 8 digits there, Currency 4 decimals).
std::string Digits(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.7g", v);
  return buf;
}

// A value of the target as mdb-export writes it.
std::string AsExported(JetType type, const Variant& v) {
  if (v.IsNull()) return "";
  if (Numeric(type)) return Digits(v.AsFloat());
  switch (type) {
    case JetType::YesNo: return v.AsInt64() != 0 ? "1" : "0";
    // mdb-export 1.0 writes dates so whatever its -D says.
    case JetType::DateTime: {
      const TDateTime d = v.AsDateTime();
      using vesk::rtl::FormatDateTime;
      return FormatDateTime("mm", d) + "/" + FormatDateTime("dd", d) + "/" + FormatDateTime("yy", d) + " " +
             FormatDateTime("hh", d) + ":" + FormatDateTime("nn", d) + ":" + FormatDateTime("ss", d);
    }
    case JetType::Binary:
    case JetType::OleObject: return Hex(v.AsBytes());
    default: return v.AsString();
  }
}

// Every table of `file` in `target` holds what mdb-export reads from the file,
// row for row (both sides sorted, as the target need not keep the file's
// order). `charset` is the one mdb-export reads Jet 3 texts in.
void ExpectSameAsExport(const MdbFile& file, TADOConnection& target, const std::string& charset) {
  for (const std::string& name : file.TableNames()) {
    SCOPED_TRACE(name);
    const vesk::db::mdb::TableDef table = file.Table(name);
    std::vector<std::vector<std::string>> exported = ParseCsv(
        Shell("MDB_JET3_CHARSET=" + charset + " mdb-export -b hex " + Quoted(file.Path()) +
            " " + Quoted(name)));
    vesk::db::ResultSet rs;
    target.driver().Prepare("SELECT * FROM [" + name + "]")->FetchAll(rs);
    ASSERT_EQ(rs.RowCount(), exported.size());
    ASSERT_EQ(rs.ColumnCount(), table.columns.size());
    std::vector<std::vector<std::string>> ours;
    for (std::size_t r = 0; r < rs.RowCount(); ++r) {
      std::vector<std::string> row;
      for (std::size_t c = 0; c < table.columns.size(); ++c) row.push_back(AsExported(table.columns[c].type, rs.Value(r, c)));
      ours.push_back(std::move(row));
    }
    // mdb-export 1.0 cannot show a date outside 1900-2099 (it writes day 00);
    // such dates are left out of the comparison on both sides.
    for (std::size_t c = 0; c < table.columns.size(); ++c) {
      if (table.columns[c].type != JetType::DateTime) continue;
      for (auto& row : exported)
        if (row.size() > c && row[c].size() > 5 && row[c].substr(2, 4) == "/00/") row[c] = "?";
      for (std::size_t r = 0; r < ours.size(); ++r) {
        const Variant v = rs.Value(r, c);
        if (v.IsNull()) continue;
        const int year = std::stoi(vesk::rtl::FormatDateTime("yyyy", v.AsDateTime()));
        if (year < 1900 || year > 2099) ours[r][c] = "?";
      }
    }
    for (auto& row : exported)
      for (std::size_t c = 0; c < row.size() && c < table.columns.size(); ++c)
        if (Numeric(table.columns[c].type) && !row[c].empty()) row[c] = Digits(std::stod(row[c]));
    std::sort(ours.begin(), ours.end());
    std::sort(exported.begin(), exported.end());
    for (std::size_t r = 0; r < ours.size(); ++r) ASSERT_EQ(ours[r], exported[r]) << "row " << r;
  }
}

struct Target {
  const char* name;
  // The connection string of a fresh database in `folder`.
  std::string (*connectionString)(const fs::path& folder);
};

const Target kTargets[] = {
    {"Embedded",
     [](const fs::path& folder) {
       return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + (folder / "system" / "moved.db").string();
     }},
    {"SqliteOdbc",
     [](const fs::path& folder) {
       fs::create_directories(folder / "system");
       return "Driver=SQLite3;Database=" + (folder / "system" / "moved.db").string();
     }},
};

struct AccessCase {
  const char* file;
  const char* charset;
  std::vector<std::pair<std::string, std::int64_t>> rows;  // some tables and their counts
};

const AccessCase kFiles[] = {
    {"nwind.mdb", "CP1252",
     {{"Order Details", 2155}, {"Orders", 830}, {"Products", 77}, {"Customers", 91}, {"Umsätze", 830}}},
    {"datetest.mdb", "WIN1251", {{"DateTest", 6}}},
    {"sample.accdb", "WIN1251", {{"Asset Items", 65}}},
};

class MdbImportTest : public vesk::test::AppDirTest,
                      public ::testing::WithParamInterface<std::tuple<Target, AccessCase>> {};

TEST_P(MdbImportTest, EveryTableArrivesAsMdbExportReadsIt) {
  const auto& [target, file] = GetParam();
  const MdbFile mdb(AccessFile(file.file), file.charset);
  TADOConnection conn(target.connectionString(appDir()));
  conn.Open();
  const vesk::store::MdbImportResult result = vesk::store::ImportMdb(mdb, conn, {});
  ASSERT_EQ(result.tables.size(), mdb.TableNames().size());
  std::map<std::string, std::int64_t> written;
  for (const auto& t : result.tables) {
    EXPECT_TRUE(t.checksumMatches) << t.name;
    EXPECT_EQ(t.rowsRead, t.rowsWritten) << t.name;
    written[t.name] = t.rowsWritten;
  }
  for (const auto& [name, count] : file.rows) EXPECT_EQ(written[name], count) << name;
  ExpectSameAsExport(mdb, conn, file.charset);
}

INSTANTIATE_TEST_SUITE_P(Files, MdbImportTest, ::testing::Combine(::testing::ValuesIn(kTargets), ::testing::ValuesIn(kFiles)),
                         [](const auto& param) {
                           std::string name = std::string(std::get<0>(param.param).name) + "_" + std::get<1>(param.param).file;
                           std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
                           return name;
                         });

// Questions a Northwind user asks, in Jet SQL, on the imported data; the
// answers worked out here from what mdb-export reads.
class NorthwindTest : public vesk::test::AppDirTest {
 protected:
  void SetUp() override {
    AppDirTest::SetUp();
    conn_.SetConnectionString(kTargets[0].connectionString(appDir()));
    conn_.Open();
    result_ = vesk::store::ImportMdb(file_, conn_, {});
  }
  std::vector<std::vector<Variant>> Query(const std::string& jet) {
    vesk::db::ResultSet rs;
    conn_.driver().Prepare(jet)->FetchAll(rs);
    std::vector<std::vector<Variant>> rows;
    for (std::size_t r = 0; r < rs.RowCount(); ++r) rows.push_back(rs.Row(r));
    return rows;
  }
  std::vector<std::vector<std::string>> Exported(const std::string& table) {
    return ParseCsv(Shell("mdb-export " + Quoted(file_.Path()) + " " + Quoted(table)));
  }

  MdbFile file_{AccessFile("nwind.mdb"), "CP1252"};
  TADOConnection conn_;
  vesk::store::MdbImportResult result_;
};

TEST_F(NorthwindTest, TenMostExpensiveProducts) {
  std::vector<std::pair<double, std::string>> products;
  for (const auto& row : Exported("Products")) products.emplace_back(std::stod(row[5]), row[1]);
  std::sort(products.begin(), products.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  const auto rows = Query("SELECT TOP 10 ProductName, UnitPrice FROM Products ORDER BY UnitPrice DESC");
  ASSERT_EQ(rows.size(), 10u);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i][0].AsString(), products[i].second);
    EXPECT_DOUBLE_EQ(rows[i][1].AsFloat(), products[i].first);
  }
  EXPECT_EQ(rows[0][0].AsString(), "Côte de Blaye");
}

TEST_F(NorthwindTest, OrderTotalsPerYear) {
  std::map<std::string, std::string> yearOf;  // OrderID -> year
  // Dates come as mm/dd/yy; Northwind's orders are of the 1990s.
  for (const auto& row : Exported("Orders")) yearOf[row[0]] = "19" + row[3].substr(6, 2);
  std::map<int, double> expected;
  for (const auto& row : Exported("Order Details"))
    expected[std::stoi(yearOf.at(row[0]))] += std::round(std::stod(row[2]) * std::stod(row[3]) * 10000.0) / 10000.0;
  const auto rows = Query(
      "SELECT Year(o.OrderDate) AS OrderYear, Sum(CCur(d.UnitPrice*d.Quantity)) AS Total, Count(*) AS Lines "
      "FROM Orders AS o INNER JOIN [Order Details] AS d ON o.OrderID = d.OrderID "
      "GROUP BY Year(o.OrderDate) ORDER BY Year(o.OrderDate)");
  ASSERT_EQ(rows.size(), expected.size());
  std::int64_t lines = 0;
  std::size_t i = 0;
  for (const auto& [year, total] : expected) {
    EXPECT_EQ(rows[i][0].AsInt64(), year);
    EXPECT_NEAR(rows[i][1].AsFloat(), total, 0.005) << year;
    lines += rows[i][2].AsInt64();
    ++i;
  }
  EXPECT_EQ(lines, 2155);
}

// Every saved query is a view now or listed with its reason; the views read.
TEST_F(NorthwindTest, SavedQueriesBecomeViewsOrAreListed) {
  const std::string listed = Shell("mdb-queries -L -1 " + Quoted(file_.Path()));
  std::size_t queries = static_cast<std::size_t>(std::count(listed.begin(), listed.end(), '\n'));
  std::size_t named = result_.views.size();
  for (const auto& l : result_.listed)
    if (l.what.starts_with("query ")) {
      ++named;
      EXPECT_FALSE(l.reason.empty()) << l.what;
    }
  EXPECT_EQ(named, queries);
  EXPECT_FALSE(result_.views.empty());
  for (const std::string& view : result_.views) EXPECT_NO_THROW(Query("SELECT * FROM [" + view + "]")) << view;
  EXPECT_FALSE(result_.foreignKeys.empty());
}

// Dates that mdb-export cannot show (it writes day 00 outside 1900-2099)
// arrive as the OLE dates the file holds, before 1900 and up to 9999.
class MdbDatesTest : public vesk::test::AppDirTest {};

TEST_F(MdbDatesTest, DatesBeyondWhatMdbExportShowsArriveWhole) {
  const MdbFile dates(AccessFile("datetest.mdb"), "WIN1251");
  TADOConnection conn(kTargets[0].connectionString(appDir() / "dates"));
  conn.Open();
  vesk::store::ImportMdb(dates, conn, {});
  vesk::db::ResultSet rs;
  conn.driver().Prepare("SELECT IDCol, DateTimeCol FROM DateTest ORDER BY IDCol")->FetchAll(rs);
  const struct {
    int id;
    const char* date;
  } cases[] = {{1, "2021-12-02"}, {2, "9999-01-01"}, {3, "1898-01-01"}, {4, "0632-01-01"}};
  ASSERT_EQ(rs.RowCount(), 6u);
  for (const auto& c : cases) {
    EXPECT_EQ(rs.Value(static_cast<std::size_t>(c.id - 1), 0).AsInt64(), c.id);
    EXPECT_EQ(vesk::rtl::FormatDateTime("yyyy-mm-dd", rs.Value(static_cast<std::size_t>(c.id - 1), 1).AsDateTime()),
              c.date)
        << c.id;
  }
}

}  // namespace
