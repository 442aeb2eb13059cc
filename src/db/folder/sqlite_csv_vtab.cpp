// A delimited text file as an SQLite virtual table, read-only.
//
//   CREATE VIRTUAL TABLE prices USING csv(file='/data/prices.csv', charset='AUTO');
//   SELECT code, price FROM prices WHERE code LIKE '12%';
//
// Parameters:
//   file       the text file (required)
//   charset    AUTO, UTF-8 or WIN1251 (default AUTO). A UTF-8 byte-order mark
//              always decides; AUTO takes the text as UTF-8 when it is valid
//              UTF-8, else as Windows-1251.
//   separator  AUTO, ',' or ';' (default AUTO: the one the first line holds
//              more of, outside quotes)
//
// The first record names the columns (an empty name becomes F<n>, a repeated
// one gets _<n> appended). Every column is text, declared varchar(n) with n
// its longest value in characters, or longtext (a memo with text affinity)
// beyond 255. Quoting and NULLs as
// in csv_reader.h; a record with more non-empty fields than the first one is
// an error naming the file and line. The rowid is the record number from 1.

#include "db/folder/sqlite_csv_vtab.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "db/folder/csv_reader.h"
#include "db/folder/sqlite_vtab_arguments.h"
#include "rtl/ansi_string.h"
#include "rtl/stream.h"

namespace vesk::db {
namespace {

struct Row {
  std::size_t offset;
  std::size_t line;
};

struct CsvVtab : sqlite3_vtab {
  std::string file;
  std::string text;  // the whole file as UTF-8
  char separator = ',';
  std::size_t columns = 0;
  std::vector<Row> rows;
};

struct CsvCursor : sqlite3_vtab_cursor {
  CsvVtab* table = nullptr;
  std::size_t current = 0;
  std::vector<CsvField> fields;
};

char* Message(const std::string& text) { return sqlite3_mprintf("%s", text.c_str()); }

std::string QuoteName(const std::string& name) {
  std::string out = "\"";
  for (char c : name) {
    out += c;
    if (c == '"') out += '"';
  }
  return out + "\"";
}

// Column names from the first record: trimmed, F<n> for an empty one, _<n>
// appended to a repeated one.
std::vector<std::string> ColumnNames(const std::vector<CsvField>& header) {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < header.size(); ++i) {
    std::string name = header[i] ? rtl::Trim(*header[i]) : std::string();
    if (name.empty()) name = std::string("F").append(std::to_string(i + 1));
    const std::string base = name;
    for (int n = 2; std::any_of(names.begin(), names.end(), [&](const std::string& s) { return rtl::SameText(s, name); });
         ++n)
      name = std::string(base).append("_").append(std::to_string(n));
    names.push_back(std::move(name));
  }
  return names;
}

int Connect(sqlite3* db, void*, int argc, const char* const* argv, sqlite3_vtab** out, char** error) {
  try {
    auto args = ParseVtabArguments("csv", argc, argv, {"file", "charset", "separator"});
    if (args["file"].empty()) throw VtabArgumentError("csv: the parameter 'file' is required");
    const auto charset = TextCharsetFromName(args.count("charset") ? args["charset"] : "AUTO");
    if (!charset) throw VtabArgumentError("csv: unknown charset '" + args["charset"] + "' (AUTO, UTF-8 or WIN1251)");
    const std::string separator = rtl::UpperCase(args.count("separator") ? args["separator"] : "AUTO");
    if (separator != "AUTO" && separator != "," && separator != ";")
      throw VtabArgumentError("csv: unknown separator '" + args["separator"] + "' (AUTO, ',' or ';')");

    auto vtab = std::make_unique<CsvVtab>();
    vtab->file = args["file"];
    TFileStream in(vtab->file, TFileStream::fmOpenRead);
    const std::vector<std::uint8_t> bytes = in.ReadAll();
    vtab->text = DecodeTextFile(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), *charset,
                                vtab->file);
    vtab->separator = separator == "AUTO" ? DetectSeparator(vtab->text) : separator[0];

    CsvReader reader(vtab->text, vtab->separator);
    std::vector<CsvField> fields;
    std::vector<std::size_t> longest;
    std::vector<std::string> names;
    try {
      if (!reader.Next(fields)) throw CsvError("it is empty; its first line should name the columns");
      names = ColumnNames(fields);
      vtab->columns = names.size();
      longest.assign(names.size(), 1);
      for (;;) {
        const Row row{reader.position(), reader.line()};
        if (!reader.Next(fields)) break;
        for (std::size_t i = 0; i < fields.size(); ++i) {
          if (!fields[i]) continue;
          if (i >= vtab->columns)
            throw CsvError("line " + std::to_string(row.line) + " has more fields than the " +
                           std::to_string(vtab->columns) + " its first line names");
          longest[i] = std::max(longest[i], rtl::Length(*fields[i]));
        }
        vtab->rows.push_back(row);
      }
    } catch (const CsvError& e) {
      throw CsvError("'" + vtab->file + "': " + e.what());
    }

    std::string schema = "CREATE TABLE x(";
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (i > 0) schema += ", ";
      schema += QuoteName(names[i]) + (longest[i] > 255 ? " longtext" : " varchar(" + std::to_string(longest[i]) + ")");
    }
    schema += ")";
    if (sqlite3_declare_vtab(db, schema.c_str()) != SQLITE_OK)
      throw CsvError("'" + vtab->file + "' cannot be a table: " + sqlite3_errmsg(db));
    *out = vtab.release();
    return SQLITE_OK;
  } catch (const std::exception& e) {
    *error = Message(e.what());
    return SQLITE_ERROR;
  }
}

int Disconnect(sqlite3_vtab* vtab) {
  delete static_cast<CsvVtab*>(vtab);
  return SQLITE_OK;
}

int BestIndex(sqlite3_vtab* vtab, sqlite3_index_info* info) {
  const double rows = static_cast<double>(static_cast<CsvVtab*>(vtab)->rows.size());
  info->estimatedCost = rows + 1;
  info->estimatedRows = static_cast<sqlite3_int64>(rows);
  return SQLITE_OK;
}

int Open(sqlite3_vtab* vtab, sqlite3_vtab_cursor** out) {
  auto cursor = std::make_unique<CsvCursor>();
  cursor->table = static_cast<CsvVtab*>(vtab);
  *out = cursor.release();
  return SQLITE_OK;
}

int Close(sqlite3_vtab_cursor* cursor) {
  delete static_cast<CsvCursor*>(cursor);
  return SQLITE_OK;
}

// Parses the record under the cursor, if any.
int Load(CsvCursor& c) {
  c.fields.clear();
  if (c.current >= c.table->rows.size()) return SQLITE_OK;
  try {
    CsvReader reader(c.table->text, c.table->separator);
    reader.Seek(c.table->rows[c.current].offset, c.table->rows[c.current].line);
    reader.Next(c.fields);
    return SQLITE_OK;
  } catch (const std::exception& e) {
    sqlite3_free(c.table->zErrMsg);
    c.table->zErrMsg = Message("'" + c.table->file + "': " + e.what());
    return SQLITE_ERROR;
  }
}

int Filter(sqlite3_vtab_cursor* cursor, int, const char*, int, sqlite3_value**) {
  auto& c = *static_cast<CsvCursor*>(cursor);
  c.current = 0;
  return Load(c);
}

int Next(sqlite3_vtab_cursor* cursor) {
  auto& c = *static_cast<CsvCursor*>(cursor);
  ++c.current;
  return Load(c);
}

int Eof(sqlite3_vtab_cursor* cursor) {
  const auto& c = *static_cast<CsvCursor*>(cursor);
  return c.current >= c.table->rows.size();
}

int Column(sqlite3_vtab_cursor* cursor, sqlite3_context* ctx, int column) {
  const auto& c = *static_cast<CsvCursor*>(cursor);
  const auto i = static_cast<std::size_t>(column);
  if (i < c.fields.size() && c.fields[i]) {
    const std::string& v = *c.fields[i];
    sqlite3_result_text64(ctx, v.data(), v.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  } else {
    sqlite3_result_null(ctx);
  }
  return SQLITE_OK;
}

int Rowid(sqlite3_vtab_cursor* cursor, sqlite3_int64* rowid) {
  *rowid = static_cast<sqlite3_int64>(static_cast<CsvCursor*>(cursor)->current + 1);
  return SQLITE_OK;
}

int Update(sqlite3_vtab* vtab, int, sqlite3_value**, sqlite3_int64*) {
  sqlite3_free(vtab->zErrMsg);
  vtab->zErrMsg = Message("Text files are read-only here: '" + static_cast<CsvVtab*>(vtab)->file + "' cannot be changed");
  return SQLITE_READONLY;
}

// Filled member by member, so a newer SQLite with more members still builds.
sqlite3_module MakeModule() {
  sqlite3_module m{};
  m.xCreate = Connect;
  m.xConnect = Connect;
  m.xBestIndex = BestIndex;
  m.xDisconnect = Disconnect;
  m.xDestroy = Disconnect;  // dropping the table leaves the file alone
  m.xOpen = Open;
  m.xClose = Close;
  m.xFilter = Filter;
  m.xNext = Next;
  m.xEof = Eof;
  m.xColumn = Column;
  m.xRowid = Rowid;
  m.xUpdate = Update;
  return m;
}

const sqlite3_module kModule = MakeModule();

}  // namespace

void RegisterCsvModule(sqlite3* db) { sqlite3_create_module_v2(db, "csv", &kModule, nullptr, nullptr); }

}  // namespace vesk::db
