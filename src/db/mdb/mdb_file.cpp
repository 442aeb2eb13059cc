#include "db/mdb/mdb_file.h"

#include <mdbtools.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

#include "db/db_error.h"
#include "rtl/ansi_string.h"
#include "rtl/date_time.h"
#include "rtl/settings.h"

namespace vesk::db::mdb {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void FailFile(const std::string& path, const std::string& what) {
  throw MdbReadError(ErrorCategory::Connection, "'" + path + "' " + what);
}

// A string libmdb allocated with GLib, freed when it goes out of scope.
struct GText {
  explicit GText(char* p) : text(p) {}
  ~GText() { g_free(text); }
  GText(const GText&) = delete;
  GText& operator=(const GText&) = delete;
  std::string Str() const { return text ? std::string(text) : std::string(); }
  char* text;
};

struct TableDefDeleter {
  void operator()(MdbTableDef* t) const { mdb_free_tabledef(t); }
};
using TablePtr = std::unique_ptr<MdbTableDef, TableDefDeleter>;

// The iconv name of a charset setting: WIN1251 and WIN1252 as Windows and
// DBF users write them; any other name as iconv knows it.
std::string IconvName(const std::string& charset) {
  const std::string upper = rtl::UpperCase(rtl::Trim(charset));
  for (const char* cp : {"1250", "1251", "1252", "1253", "1254", "1257"})
    if (upper == std::string("WIN") + cp || upper == std::string("WINDOWS-") + cp) return std::string("CP") + cp;
  return upper;
}

bool IsSystemName(const char* name) { return std::strncmp(name, "MSys", 4) == 0; }

// Jet's bound on columns per table; a definition page claiming more is damaged.
constexpr unsigned kMaxColumns = 255;

}  // namespace

struct MdbFile::Handle {
  MdbHandle* mdb = nullptr;
  ~Handle() {
    if (mdb) mdb_close(mdb);
  }

  MdbCatalogEntry* Entry(const std::string& name, bool systemToo) const {
    for (unsigned i = 0; i < mdb->num_catalog; ++i) {
      auto* e = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
      if ((e->object_type == MDB_TABLE || (systemToo && e->object_type == MDB_SYSTEM_TABLE)) &&
          name == e->object_name)
        return e;
    }
    return nullptr;
  }
};

std::string Jet3CharsetSetting() { return rtl::Setting("VESK_MDB_CHARSET", "WIN1251"); }

bool IsAccessFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  char h[19] = {};
  if (!in.read(h, sizeof h)) return false;
  static constexpr char kPrefix[] = {0x00, 0x01, 0x00, 0x00};
  return std::memcmp(h, kPrefix, 4) == 0 &&
         (std::memcmp(h + 4, "Standard Jet DB", 15) == 0 || std::memcmp(h + 4, "Standard ACE DB", 15) == 0);
}

MdbFile::MdbFile(const std::string& path, const std::string& jet3Charset)
    : path_(path), handle_(std::make_unique<Handle>()) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) FailFile(path, "does not exist or is not a file");
  if (!IsAccessFile(path)) FailFile(path, "is not a Microsoft Access (Jet or ACE) database");
  const auto size = fs::file_size(path, ec);
  handle_->mdb = mdb_open(path.c_str(), MDB_NOFLAGS);
  MdbHandle* mdb = handle_->mdb;
  if (!mdb) FailFile(path, "is damaged: its header cannot be read");
  const auto pageSize = static_cast<std::uintmax_t>(mdb->fmt->pg_size);
  if (ec || size < 2 * pageSize || size % pageSize != 0)
    FailFile(path, "is damaged or truncated: its size is not a whole number of " + std::to_string(pageSize) +
                       "-byte pages");

  // The database password sits in the header page (which libmdb has just
  // deciphered): 20 bytes on Jet 3, 40 on Jet 4 and ACE masked with the
  // creation date. An unprotected file holds zeros there. We only look
  // whether it is empty; the password itself is neither read nor tried.
  const unsigned char* header = mdb->pg_buf;
  bool password = false;
  if (IS_JET3(mdb)) {
    password = std::any_of(header + 0x42, header + 0x42 + 20, [](unsigned char b) { return b != 0; });
  } else {
    double created = 0;
    std::memcpy(&created, header + 0x72, sizeof created);
    const auto key = static_cast<std::uint32_t>(static_cast<std::int32_t>(created));
    unsigned char mask[4];
    std::memcpy(mask, &key, sizeof mask);
    for (int i = 0; i < 40 && !password; ++i) password = (header[0x42 + i] ^ mask[i % 4]) != 0;
  }
  if (password)
    FailFile(path, "is protected with a database password; remove the password in Access "
                   "(File, Info, Decrypt Database) and try again");

  if (IS_JET3(mdb)) {
    // libmdb takes the Jet 3 code page from MDB_JET3_CHARSET or the file;
    // ours is a setting of the site, so its converters are replaced.
    const std::string from = IconvName(jet3Charset);
    iconv_t in = iconv_open("UTF-8", from.c_str());
    iconv_t out = iconv_open(from.c_str(), "UTF-8");
    if (in == reinterpret_cast<iconv_t>(-1) || out == reinterpret_cast<iconv_t>(-1)) {
      if (in != reinterpret_cast<iconv_t>(-1)) iconv_close(in);
      if (out != reinterpret_cast<iconv_t>(-1)) iconv_close(out);
      throw MdbReadError(ErrorCategory::Connection,
                    "VESK_MDB_CHARSET is '" + jet3Charset + "', which is not a known character set (WIN1251, CP1252...)");
    }
    mdb_iconv_close(mdb);
    mdb->iconv_in = in;
    mdb->iconv_out = out;
  }
  mdb_set_date_fmt(mdb, "%Y-%m-%d %H:%M:%S");
  if (!mdb_read_catalog(mdb, MDB_ANY) || mdb->num_catalog == 0)
    FailFile(path, "is damaged or encrypted: its list of tables cannot be read");
}

MdbFile::~MdbFile() = default;

std::string MdbFile::Format() const {
  switch (handle_->mdb->f->jet_version) {
    case MDB_VER_JET3: return "Jet 3";
    case MDB_VER_JET4: return "Jet 4";
    case MDB_VER_ACCDB_2007: return "ACE 12";
    case MDB_VER_ACCDB_2010: return "ACE 14";
    case MDB_VER_ACCDB_2013: return "ACE 15";
    default: return "ACE 16";
  }
}

std::vector<std::string> MdbFile::TableNames() const {
  std::vector<std::string> names;
  MdbHandle* mdb = handle_->mdb;
  for (unsigned i = 0; i < mdb->num_catalog; ++i) {
    auto* e = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
    if (e->object_type == MDB_TABLE && !IsSystemName(e->object_name)) names.emplace_back(e->object_name);
  }
  return names;
}

namespace {

// The table's definition with its columns read; DbError naming it otherwise.
TablePtr ReadDefinition(MdbCatalogEntry* entry, const std::string& path) {
  TablePtr t(mdb_read_table(entry));
  if (!t || !mdb_read_columns(t.get()) || t->num_cols == 0 || t->num_cols > kMaxColumns)
    throw MdbReadError(ErrorCategory::Statement, "The definition of table '" + std::string(entry->object_name) +
                                                "' in '" + path + "' cannot be read: the file is damaged");
  return t;
}

MdbColumn* Column(MdbTableDef* t, unsigned i) { return static_cast<MdbColumn*>(g_ptr_array_index(t->columns, i)); }

}  // namespace

TableDef MdbFile::Table(const std::string& name) const {
  MdbCatalogEntry* entry = handle_->Entry(name, true);
  if (!entry) throw MdbReadError(ErrorCategory::Statement, "'" + path_ + "' has no table '" + name + "'");
  TablePtr t = ReadDefinition(entry, path_);
  TableDef def;
  def.name = name;
  def.rowCount = t->num_rows;
  for (unsigned i = 0; i < t->num_cols; ++i) {
    const MdbColumn* c = Column(t.get(), i);
    ColumnDef col;
    col.name = c->name;
    col.type = static_cast<JetType>(c->col_type);
    col.size = c->col_type == MDB_TEXT && !IS_JET3(handle_->mdb) ? c->col_size / 2 : c->col_size;
    col.precision = c->col_prec;
    col.scale = c->col_scale;
    col.autoNumber = c->is_long_auto != 0;
    const char* required = mdb_col_get_prop(c, "Required");
    col.required = required && rtl::SameText(required, "yes");
    def.columns.push_back(std::move(col));
  }
  // mdb_read_indices fills t->indices and returns NULL (libmdb 1.0).
  mdb_read_indices(t.get());
  if (t->indices) {
    for (unsigned i = 0; i < t->num_idxs; ++i) {
      const auto* idx = static_cast<MdbIndex*>(g_ptr_array_index(t->indices, i));
      if (idx->index_type == 2) continue;  // the hidden side of a relationship
      IndexDef index;
      index.name = idx->name;
      index.primary = idx->index_type == 1;
      index.unique = index.primary || (idx->flags & MDB_IDX_UNIQUE) != 0;
      for (unsigned k = 0; k < idx->num_keys && k < MDB_MAX_IDX_COLS; ++k) {
        const int col = idx->key_col_num[k];
        if (col < 1 || static_cast<unsigned>(col) > t->num_cols) continue;
        index.columns.push_back({Column(t.get(), static_cast<unsigned>(col - 1))->name,
                                 !index.primary && idx->key_col_order[k] == MDB_DESC});
      }
      if (!index.columns.empty()) def.indexes.push_back(std::move(index));
    }
    std::stable_partition(def.indexes.begin(), def.indexes.end(), [](const IndexDef& x) { return x.primary; });
  }
  return def;
}

namespace {

// The bytes of an OLE Object or a long binary value: inline, on one page or
// on a chain of pages. Why the length check: a chain in a damaged file may
// loop, and the declared length (24 bits) bounds what is read.
Bytes ReadLongValue(MdbHandle* mdb, MdbColumn* col, const std::string& table) {
  std::vector<unsigned char> chunk(static_cast<std::size_t>(mdb->fmt->pg_size) + 16);
  unsigned char header[MDB_MEMO_OVERHEAD];
  std::memcpy(header, mdb->pg_buf + col->cur_value_start, MDB_MEMO_OVERHEAD);
  const std::size_t declared = static_cast<std::uint32_t>(mdb_get_int32(header, 0)) & 0x00ffffffu;
  col->bind_ptr = chunk.data();
  Bytes out;
  std::size_t n = mdb_ole_read(mdb, col, header, chunk.size());
  while (n > 0) {
    out.insert(out.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(std::min(n, chunk.size())));
    if (out.size() > declared) break;
    n = mdb_ole_read_next(mdb, col, header);
  }
  col->bind_ptr = nullptr;
  if (out.size() != declared)
    throw MdbReadError(ErrorCategory::Statement, "A value of column '" + std::string(col->name) + "' of table '" +
                                                table + "' cannot be read whole: the file is damaged");
  return out;
}

Variant ReadValue(MdbHandle* mdb, MdbColumn* col, const std::string& table) {
  const int start = col->cur_value_start;
  const int len = col->cur_value_len;
  // A Yes/No value lives in the row's null mask: libmdb leaves the mask bit
  // ("is null") in cur_value_len, and a set bit means No.
  if (col->col_type == MDB_BOOL) return Variant(std::int64_t{len ? 0 : -1});
  if (len == 0) return Variant();
  const unsigned char* p = mdb->pg_buf;
  switch (col->col_type) {
    case MDB_BYTE: return Variant(std::int64_t{p[start]});
    case MDB_INT: return Variant(std::int64_t{mdb_get_int16(mdb->pg_buf, start)});
    case MDB_LONGINT: return Variant(std::int64_t{mdb_get_int32(mdb->pg_buf, start)});
    case MDB_FLOAT: return Variant(static_cast<double>(mdb_get_single(mdb->pg_buf, start)));
    case MDB_DOUBLE: return Variant(mdb_get_double(mdb->pg_buf, start));
    case MDB_DATETIME: return Variant(TDateTime(mdb_get_double(mdb->pg_buf, start)));
    case MDB_MONEY: {
      std::int64_t units = 0;  // ten-thousandths, little-endian
      std::memcpy(&units, p + start, sizeof units);
      return Variant(static_cast<double>(units) / 10000.0);
    }
    case MDB_NUMERIC: {
      GText text(mdb_numeric_to_string(mdb, start, col->col_scale, col->col_prec));
      return Variant(rtl::TryStrToFloat(text.Str(), '.').value_or(0.0));
    }
    case MDB_REPID: {
      GText text(mdb_uuid_to_string(mdb->pg_buf, start));
      return Variant(text.Str());
    }
    case MDB_BINARY: return Variant(Bytes(p + start, p + start + len));
    case MDB_OLE: return Variant(ReadLongValue(mdb, col, table));
    case MDB_TEXT:
    case MDB_MEMO: {
      GText text(mdb_col_to_string(mdb, mdb->pg_buf, start, col->col_type, len));
      return Variant(text.Str());
    }
    default:
      throw MdbReadError(ErrorCategory::Statement, "Column '" + std::string(col->name) + "' of table '" + table +
                                                  "' has a type this reader does not know (" +
                                                  std::to_string(col->col_type) + ")");
  }
}

}  // namespace

void MdbFile::ReadRows(const TableDef& table, const std::function<void(const std::vector<Variant>&)>& row) const {
  MdbCatalogEntry* entry = handle_->Entry(table.name, true);
  if (!entry) throw MdbReadError(ErrorCategory::Statement, "'" + path_ + "' has no table '" + table.name + "'");
  TablePtr t = ReadDefinition(entry, path_);
  MdbHandle* mdb = handle_->mdb;
  std::vector<MdbColumn*> columns;
  for (unsigned i = 0; i < t->num_cols; ++i) columns.push_back(Column(t.get(), i));
  std::vector<Variant> values(columns.size());
  mdb_rewind_table(t.get());
  std::int64_t read = 0;
  // Why the bound: a usage map in a damaged file may name pages again and
  // again; a table never holds more rows than its count says.
  while (read < static_cast<std::int64_t>(t->num_rows) && mdb_fetch_row(t.get())) {
    for (std::size_t i = 0; i < columns.size(); ++i) values[i] = ReadValue(mdb, columns[i], table.name);
    row(values);
    ++read;
  }
  if (read != static_cast<std::int64_t>(t->num_rows))
    throw MdbReadError(ErrorCategory::Statement, "Table '" + table.name + "' of '" + path_ + "' holds " +
                                                std::to_string(t->num_rows) + " rows, but only " +
                                                std::to_string(read) + " could be read: the file is damaged");
}

namespace {

// Rows of a system table as name -> value maps (the few system tables read
// here are small).
std::vector<std::map<std::string, Variant>> SystemRows(const MdbFile& file, const std::string& name) {
  std::vector<std::map<std::string, Variant>> rows;
  TableDef def;
  try {
    def = file.Table(name);
  } catch (const DbError&) {
    return rows;  // a file without it
  }
  file.ReadRows(def, [&](const std::vector<Variant>& values) {
    std::map<std::string, Variant> r;
    for (std::size_t i = 0; i < values.size(); ++i) r[def.columns[i].name] = values[i];
    rows.push_back(std::move(r));
  });
  return rows;
}

std::string Text(const std::map<std::string, Variant>& row, const char* column) {
  auto it = row.find(column);
  return it == row.end() || it->second.IsNull() ? std::string() : it->second.AsString();
}

std::int64_t Int(const std::map<std::string, Variant>& row, const char* column) {
  auto it = row.find(column);
  return it == row.end() || it->second.IsNull() ? 0 : it->second.AsInt64();
}

std::string Bracketed(const std::string& name) { return "[" + name + "]"; }

std::string Join(const std::vector<std::string>& items, const char* separator) {
  std::string out;
  for (const std::string& item : items) out += (out.empty() ? "" : separator) + item;
  return out;
}

// What a query that is not a select does, from the kind bits of its
// MSysObjects Flags (Access's own numbering).
std::string QueryKind(std::int64_t kind) {
  switch (kind) {
    case 0x00: return "";
    case 0x10: return "a crosstab query";
    case 0x20: return "a delete query";
    case 0x30: return "an update query";
    case 0x40: return "an append query";
    case 0x50: return "a make-table query";
    case 0x60: return "a data-definition query";
    case 0x70: return "a pass-through query";
    case 0x80: return "a union query";
    default: return "a query of kind " + std::to_string(kind);
  }
}

}  // namespace

std::vector<SavedQuery> MdbFile::Queries() const {
  // Query ids from MSysObjects (type 5 is a query).
  std::map<std::int64_t, std::string> names;
  std::map<std::int64_t, std::int64_t> kinds;  // the query's kind, from its Flags
  for (const auto& r : SystemRows(*this, "MSysObjects"))
    if (Int(r, "Type") == 5) {
      names[Int(r, "Id")] = Text(r, "Name");
      kinds[Int(r, "Id")] = Int(r, "Flags") & 0xF0;
    }

  struct Parts {
    std::string predicate, where, having;
    std::vector<std::string> columns, tables, groupBy, orderBy;
    std::vector<std::map<std::string, Variant>> joins;
  };
  std::map<std::int64_t, Parts> parts;
  for (const auto& r : SystemRows(*this, "MSysQueries")) {
    const std::int64_t id = Int(r, "ObjectId");
    if (!names.count(id)) continue;
    Parts& q = parts[id];
    const std::int64_t flag = Int(r, "Flag");
    const std::string expression = Text(r, "Expression"), name1 = Text(r, "Name1"), name2 = Text(r, "Name2");
    switch (Int(r, "Attribute")) {
      case 3:
        if (flag & 0x30) q.predicate = " TOP " + name1 + ((flag & 0x20) ? " PERCENT" : "");
        else if (flag & 0x8) q.predicate = " DISTINCTROW";
        else if (flag & 0x2) q.predicate = " DISTINCT";
        break;
      case 5: q.tables.push_back(Bracketed(name1) + (name2.empty() ? "" : " AS " + Bracketed(name2))); break;
      case 6: q.columns.push_back(expression + (name1.empty() ? "" : " AS " + Bracketed(name1))); break;
      case 7: q.joins.push_back(r); break;
      case 8: q.where = expression; break;
      case 9: q.groupBy.push_back(expression); break;
      case 10: q.having = expression; break;
      case 11: q.orderBy.push_back(expression + (name1 == "D" ? " DESC" : "")); break;
      default: break;
    }
  }

  std::vector<SavedQuery> out;
  for (const auto& [id, name] : names) {
    if (name.starts_with("~")) continue;  // Access's own hidden queries of forms and reports
    SavedQuery q;
    q.name = name;
    const Parts& p = parts[id];
    q.notSelect = QueryKind(kinds[id]);
    if (q.notSelect.empty()) {
      // Joins nest left to right as Access writes them: each joins the
      // clause so far with the one of its two tables not yet in it (a join
      // written from the other side turns LEFT into RIGHT); a join of two
      // tables already joined adds its condition to the last ON.
      std::vector<std::string> tables = p.tables;
      std::vector<std::string> joined;
      std::string from;
      const auto written = [&](const std::string& t) {
        auto it = std::find_if(tables.begin(), tables.end(),
                               [&](const std::string& x) { return x == t || x.ends_with(" AS " + t); });
        std::string text = it == tables.end() ? t : *it;
        if (it != tables.end()) tables.erase(it);
        joined.push_back(t);
        return text;
      };
      const auto isJoined = [&](const std::string& t) {
        return std::find(joined.begin(), joined.end(), t) != joined.end();
      };
      for (const auto& j : p.joins) {
        const std::string left = Bracketed(Text(j, "Name1")), right = Bracketed(Text(j, "Name2"));
        const std::int64_t kind = Int(j, "Flag");
        const std::string on = Text(j, "Expression");
        const char* forward = kind == 2 ? " LEFT JOIN " : kind == 3 ? " RIGHT JOIN " : " INNER JOIN ";
        const char* backward = kind == 2 ? " RIGHT JOIN " : kind == 3 ? " LEFT JOIN " : " INNER JOIN ";
        if (from.empty()) {
          from = written(left);
          from += forward + written(right) + " ON " + on;
        } else if (!isJoined(right)) {
          if (!isJoined(left)) {
            tables.push_back("(" + written(left) + forward + written(right) + " ON " + on + ")");
            continue;
          }
          from = "(" + from + ")" + forward + written(right) + " ON " + on;
        } else if (!isJoined(left)) {
          from = "(" + from + ")" + backward + written(left) + " ON " + on;
        } else {
          from += " AND " + on;
        }
      }
      if (!from.empty()) tables.insert(tables.begin(), from);
      q.sql = "SELECT" + p.predicate + " " + Join(p.columns, ", ") + " FROM " + Join(tables, ", ");
      if (!p.where.empty()) q.sql += " WHERE " + p.where;
      if (!p.groupBy.empty()) q.sql += " GROUP BY " + Join(p.groupBy, ", ");
      if (!p.having.empty()) q.sql += " HAVING " + p.having;
      if (!p.orderBy.empty()) q.sql += " ORDER BY " + Join(p.orderBy, ", ");
    }
    out.push_back(std::move(q));
  }
  return out;
}

std::vector<Relationship> MdbFile::Relationships() const {
  std::map<std::string, std::vector<std::map<std::string, Variant>>> byName;
  for (auto& r : SystemRows(*this, "MSysRelationships")) byName[Text(r, "szRelationship")].push_back(std::move(r));
  std::vector<Relationship> out;
  for (auto& [name, rows] : byName) {
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return Int(a, "icolumn") < Int(b, "icolumn"); });
    Relationship rel;
    rel.name = name;
    rel.table = Text(rows.front(), "szObject");
    rel.referenced = Text(rows.front(), "szReferencedObject");
    for (const auto& r : rows) {
      rel.columns.push_back(Text(r, "szColumn"));
      rel.referencedColumns.push_back(Text(r, "szReferencedColumn"));
    }
    if (IsSystemName(rel.table.c_str()) || IsSystemName(rel.referenced.c_str())) continue;
    out.push_back(std::move(rel));
  }
  return out;
}

}  // namespace vesk::db::mdb
