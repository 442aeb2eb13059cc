#include "db/mdb/mdb_copy.h"

#include <cmath>
#include <cstdio>

#include "db/driver.h"
#include "db/cursor/result_set.h"

namespace vesk::db::mdb {
namespace {

std::string ColumnList(const TableDef& table) {
  std::string out;
  for (const ColumnDef& c : table.columns) {
    if (JetColumnType(c).empty()) continue;
    if (!out.empty()) out += ", ";
    out += JetName(c.name);
  }
  return out;
}

std::string NameList(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : ", ") + JetName(n);
  return out;
}

// Whether `column` is the table's whole primary key.
bool IsWholeKey(const TableDef& table, const std::string& column) {
  for (const IndexDef& index : table.indexes)
    if (index.primary) return index.columns.size() == 1 && index.columns[0].column == column;
  return false;
}

// FNV-1a over the bytes, each value ended by its length so that ("ab","c")
// and ("a","bc") differ.
void Mix(std::uint64_t& h, std::string_view bytes) {
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 0x100000001b3ull;
  }
  const std::uint64_t n = bytes.size();
  for (int i = 0; i < 8; ++i) {
    h ^= (n >> (8 * i)) & 0xff;
    h *= 0x100000001b3ull;
  }
}

// The value in the form both sides give alike: the column's Jet type, not
// the engine's storage class, decides (a Yes/No stored as -1 and read as
// a boolean, a Single widened to a double, a date as an OLE date).
std::string Canonical(JetType type, const Variant& v) {
  if (v.IsNull()) return std::string("\x01", 1);
  char buf[40];
  switch (type) {
    case JetType::YesNo: return v.AsInt64() != 0 ? "1" : "0";
    case JetType::Byte:
    case JetType::Integer:
    case JetType::Long: return std::to_string(v.AsInt64());
    case JetType::Currency: return std::to_string(std::llround(v.AsFloat() * 10000.0));
    case JetType::Single:
      std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(static_cast<float>(v.AsFloat())));
      return buf;
    case JetType::Double:
    case JetType::DateTime:
    case JetType::Decimal:
      std::snprintf(buf, sizeof buf, "%.17g", v.AsFloat());
      return buf;
    case JetType::Binary:
    case JetType::OleObject: {
      const Bytes b = v.AsBytes();
      return std::string(b.begin(), b.end());
    }
    default: return v.AsString();
  }
}

}  // namespace

std::string JetName(const std::string& name) { return "[" + name + "]"; }

std::string JetColumnType(const ColumnDef& c) {
  switch (c.type) {
    case JetType::YesNo: return "YESNO";
    case JetType::Byte: return "BYTE";
    case JetType::Integer: return "SHORT";
    case JetType::Long: return c.autoNumber ? "COUNTER" : "LONG";
    case JetType::Currency: return "CURRENCY";
    case JetType::Single: return "SINGLE";
    case JetType::Double: return "DOUBLE";
    case JetType::DateTime: return "DATETIME";
    case JetType::Binary: return "BINARY(" + std::to_string(c.size > 0 ? c.size : 255) + ")";
    case JetType::Text: return "TEXT(" + std::to_string(c.size > 0 ? c.size : 255) + ")";
    case JetType::OleObject: return "LONGBINARY";
    // LONGTEXT rather than MEMO: a server that reads the statement as written
    // (SQLite through ODBC) gives MEMO numeric affinity, which turns "007" into 7.
    case JetType::Memo: return "LONGTEXT";
    case JetType::ReplicationId: return "TEXT(38)";
    case JetType::Decimal: return "DECIMAL(" + std::to_string(c.precision) + "," + std::to_string(c.scale) + ")";
    case JetType::Complex: return "";
  }
  return "";
}

std::string JetCreateTable(const TableDef& table, const std::vector<Relationship>& references,
                           std::vector<std::string>& notes) {
  std::string sql = "CREATE TABLE " + JetName(table.name) + " (";
  bool first = true;
  bool counterIsKey = false;
  for (const ColumnDef& c : table.columns) {
    std::string type = JetColumnType(c);
    if (type.empty()) {
      notes.push_back("column " + c.name + " left out: an attachment or multi-value field has no counterpart");
      continue;
    }
    if (type == "COUNTER") {
      if (IsWholeKey(table, c.name)) {
        counterIsKey = true;
      } else {
        type = "LONG";
        notes.push_back("AutoNumber column " + c.name +
                        " kept as Long: it is not the table's whole primary key, so it does not count on");
      }
    }
    sql += (first ? "" : ", ") + JetName(c.name) + " " + type;
    if (c.required && type != "COUNTER") sql += " NOT NULL";
    first = false;
  }
  for (const IndexDef& index : table.indexes) {
    if (!index.primary || counterIsKey) continue;
    std::vector<std::string> names;
    for (const IndexColumn& ic : index.columns) names.push_back(ic.column);
    sql += ", CONSTRAINT " + JetName(index.name) + " PRIMARY KEY (" + NameList(names) + ")";
  }
  for (const Relationship& r : references)
    sql += ", CONSTRAINT " + JetName(r.name) + " FOREIGN KEY (" + NameList(r.columns) + ") REFERENCES " +
           JetName(r.referenced) + " (" + NameList(r.referencedColumns) + ")";
  return sql + ")";
}

std::vector<std::string> JetCreateIndexes(const TableDef& table) {
  std::vector<std::string> out;
  for (const IndexDef& index : table.indexes) {
    if (index.primary) continue;
    std::string sql = std::string(index.unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ") +
                      JetName(table.name + "_" + index.name) + " ON " + JetName(table.name) + " (";
    for (std::size_t i = 0; i < index.columns.size(); ++i)
      sql += (i ? ", " : "") + JetName(index.columns[i].column) + (index.columns[i].descending ? " DESC" : "");
    out.push_back(sql + ")");
  }
  return out;
}

RowChecksum::RowChecksum(const TableDef& table) {
  for (const ColumnDef& c : table.columns)
    if (!JetColumnType(c).empty()) types_.push_back(c.type);
}

void RowChecksum::Add(const std::vector<Variant>& row) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (std::size_t i = 0; i < types_.size() && i < row.size(); ++i) Mix(h, Canonical(types_[i], row[i]));
  // Summed, so the order of the rows does not matter; the final mix spreads
  // each row's hash over all bits first.
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdull;
  h ^= h >> 33;
  sum_ += h;
  ++rows_;
}

RowChecksum CopyRows(const MdbFile& file, const TableDef& table, Driver& target, std::size_t batchRows,
                     const std::function<void(std::int64_t rows)>& progress) {
  std::vector<std::size_t> kept;
  for (std::size_t i = 0; i < table.columns.size(); ++i)
    if (!JetColumnType(table.columns[i]).empty()) kept.push_back(i);
  std::string markers;
  for (std::size_t i = 0; i < kept.size(); ++i) markers += i ? ", ?" : "?";
  const std::string sql =
      "INSERT INTO " + JetName(table.name) + " (" + ColumnList(table) + ") VALUES (" + markers + ")";
  RowChecksum sum(table);
  std::vector<Variant> values(kept.size());
  std::int64_t written = 0;
  file.ReadRows(table, [&](const std::vector<Variant>& row) {
    for (std::size_t i = 0; i < kept.size(); ++i) values[i] = row[kept[i]];
    target.Execute(sql, values);
    sum.Add(values);
    if (++written % static_cast<std::int64_t>(batchRows) == 0 && progress) progress(written);
  });
  if (progress) progress(written);
  return sum;
}

RowChecksum TargetChecksum(const TableDef& table, Driver& target) {
  RowChecksum sum(table);
  ResultSet rs;
  target.Prepare("SELECT " + ColumnList(table) + " FROM " + JetName(table.name))->FetchAll(rs);
  for (std::size_t row = 0; row < rs.RowCount(); ++row) sum.Add(rs.Row(row));
  return sum;
}

}  // namespace vesk::db::mdb
