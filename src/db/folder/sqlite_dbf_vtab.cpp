// A DBF table as an SQLite virtual table, read-only.
//
//   CREATE VIRTUAL TABLE socrbase USING dbf(file='/data/kladr/SOCRBASE.DBF', charset='CP866');
//   SELECT SCNAME, SOCRNAME FROM socrbase WHERE LEVEL LIKE '1%';
//
// Parameters:
//   file     the .dbf file (required)
//   charset  the code page when the file's language-driver byte names none:
//            CP866 or WIN1251 (default WIN1251)
//   memo_file  the memo file; by default the .fpt or .dbt of the same name
//            beside the table, in any letter case
//   trim     1: texts without their leading and trailing blanks (the
//            dictionary import); by default as stored, padding included
//
// Columns are the table's fields with declared types of the library's
// vocabulary (varchar(n), integer, bigint, float, date, datetime, bit,
// longtext for memos, blob); dates are OLE dates. Deleted records are not shown; the rowid is the
// record number from 1. Writes fail with a message naming the file.

#include "db/folder/sqlite_dbf_vtab.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "db/folder/dbf_table.h"
#include "db/folder/sqlite_vtab_arguments.h"
#include "rtl/ansi_string.h"

namespace vesk::db {
namespace {

namespace fs = std::filesystem;

// Records read from the file at a time.
constexpr std::size_t kChunkBytes = 256 * 1024;

struct DbfVtab : sqlite3_vtab {
  std::unique_ptr<DbfTable> table;
  bool trim = false;
};

struct DbfCursor : sqlite3_vtab_cursor {
  DbfTable* table = nullptr;
  std::vector<std::uint8_t> chunk;
  std::uint32_t chunkFirst = 0;  // record index of the chunk's first record
  std::uint32_t chunkCount = 0;
  std::uint32_t current = 0;     // record index (0-based) of the cursor
  std::string scratch;
};

char* Message(const std::string& text) { return sqlite3_mprintf("%s", text.c_str()); }

// The file beside `file` with its stem and one of `extensions`, any letter case.
std::optional<fs::path> Sibling(const fs::path& file, std::initializer_list<const char*> extensions) {
  std::error_code ec;
  const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
  for (const char* ext : extensions) {
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      const fs::path& p = it->path();
      if (rtl::SameText(p.stem().string(), file.stem().string()) && rtl::SameText(p.extension().string(), ext) &&
          it->is_regular_file(ec))
        return p;
    }
  }
  return std::nullopt;
}

std::string QuoteName(const std::string& name) {
  std::string out = "\"";
  for (char c : name) {
    out += c;
    if (c == '"') out += '"';
  }
  return out + "\"";
}

int Connect(sqlite3* db, void*, int argc, const char* const* argv, sqlite3_vtab** out, char** error) {
  try {
    auto args = ParseVtabArguments("dbf", argc, argv, {"file", "charset", "memo_file", "trim"});
    if (args["file"].empty()) throw VtabArgumentError("dbf: the parameter 'file' is required");
    const std::string charset = rtl::UpperCase(args.count("charset") ? args["charset"] : "WIN1251");
    rtl::CodePage fallback;
    if (charset == "CP866" || charset == "OEM") {
      fallback = rtl::CodePage::Cp866;
    } else if (charset == "WIN1251" || charset == "WINDOWS-1251" || charset == "CP1251" || charset == "ANSI") {
      fallback = rtl::CodePage::Windows1251;
    } else {
      throw VtabArgumentError("dbf: unknown charset '" + args["charset"] + "' (CP866 or WIN1251)");
    }

    const fs::path file = args["file"];
    auto vtab = std::make_unique<DbfVtab>();
    vtab->trim = args.count("trim") && args["trim"] == "1";
    vtab->table = std::make_unique<DbfTable>(std::make_unique<TFileStream>(file.string(), TFileStream::fmOpenRead),
                                             file.string(), fallback);
    std::optional<fs::path> memo;
    if (args.count("memo_file")) {
      memo = fs::path(args["memo_file"]);
    } else if (vtab->table->HasMemoFields()) {
      memo = Sibling(file, {".fpt", ".dbt"});
    }
    if (memo)
      vtab->table->SetMemo(std::make_unique<TFileStream>(memo->string(), TFileStream::fmOpenRead), memo->string(),
                           rtl::SameText(memo->extension().string(), ".fpt"));

    std::string schema = "CREATE TABLE x(";
    for (const DbfField& f : vtab->table->fields()) {
      if (schema.back() != '(') schema += ", ";
      schema += QuoteName(f.name) + " " + DbfTable::DeclaredType(f);
    }
    schema += ")";
    if (sqlite3_declare_vtab(db, schema.c_str()) != SQLITE_OK)
      throw DbfError("'" + file.string() + "' cannot be a table: " + sqlite3_errmsg(db));
    *out = vtab.release();
    return SQLITE_OK;
  } catch (const std::exception& e) {
    *error = Message(e.what());
    return SQLITE_ERROR;
  }
}

int Disconnect(sqlite3_vtab* vtab) {
  delete static_cast<DbfVtab*>(vtab);
  return SQLITE_OK;
}

int BestIndex(sqlite3_vtab* vtab, sqlite3_index_info* info) {
  // Every query scans the file in record order.
  const double records = static_cast<DbfVtab*>(vtab)->table->recordCount();
  info->estimatedCost = records + 1;
  info->estimatedRows = static_cast<sqlite3_int64>(records);
  return SQLITE_OK;
}

int Open(sqlite3_vtab* vtab, sqlite3_vtab_cursor** out) {
  auto cursor = std::make_unique<DbfCursor>();
  cursor->table = static_cast<DbfVtab*>(vtab)->table.get();
  *out = cursor.release();
  return SQLITE_OK;
}

int Close(sqlite3_vtab_cursor* cursor) {
  delete static_cast<DbfCursor*>(cursor);
  return SQLITE_OK;
}

const std::uint8_t* Record(DbfCursor& c) {
  return c.chunk.data() + static_cast<std::size_t>(c.current - c.chunkFirst) * c.table->recordLength();
}

// Moves to the first record at or after `c.current` that is not deleted,
// reading chunks as needed.
void SkipDeleted(DbfCursor& c) {
  DbfTable& t = *c.table;
  const std::uint32_t perChunk =
      static_cast<std::uint32_t>(std::max<std::size_t>(1, kChunkBytes / t.recordLength()));
  for (; c.current < t.recordCount(); ++c.current) {
    if (c.current < c.chunkFirst || c.current >= c.chunkFirst + c.chunkCount) {
      c.chunkFirst = c.current;
      c.chunkCount = std::min(perChunk, t.recordCount() - c.current);
      t.ReadRecords(c.chunkFirst, c.chunkCount, c.chunk);
    }
    if (!DbfTable::Deleted(Record(c))) return;
  }
}

int Fail(sqlite3_vtab_cursor* cursor, const std::exception& e) {
  sqlite3_vtab* vtab = cursor->pVtab;
  sqlite3_free(vtab->zErrMsg);
  vtab->zErrMsg = Message(e.what());
  return SQLITE_ERROR;
}

int Filter(sqlite3_vtab_cursor* cursor, int, const char*, int, sqlite3_value**) {
  auto& c = *static_cast<DbfCursor*>(cursor);
  try {
    c.current = 0;
    c.chunkCount = 0;
    SkipDeleted(c);
    return SQLITE_OK;
  } catch (const std::exception& e) {
    return Fail(cursor, e);
  }
}

int Next(sqlite3_vtab_cursor* cursor) {
  auto& c = *static_cast<DbfCursor*>(cursor);
  try {
    ++c.current;
    SkipDeleted(c);
    return SQLITE_OK;
  } catch (const std::exception& e) {
    return Fail(cursor, e);
  }
}

int Eof(sqlite3_vtab_cursor* cursor) {
  const auto& c = *static_cast<DbfCursor*>(cursor);
  return c.current >= c.table->recordCount();
}

int Column(sqlite3_vtab_cursor* cursor, sqlite3_context* ctx, int column) {
  auto& c = *static_cast<DbfCursor*>(cursor);
  try {
    const DbfField& field = c.table->fields().at(static_cast<std::size_t>(column));
    const DbfValue v = c.table->Value(field, Record(c), c.current + 1, c.scratch);
    switch (v.kind) {
      case DbfValue::Kind::Null: sqlite3_result_null(ctx); break;
      case DbfValue::Kind::Int: sqlite3_result_int64(ctx, v.i); break;
      case DbfValue::Kind::Float: sqlite3_result_double(ctx, v.f); break;
      case DbfValue::Kind::Text:
        if (static_cast<DbfVtab*>(cursor->pVtab)->trim) {
          const std::string_view text = v.bytes;
          const auto first = text.find_first_not_of(' ');
          const std::string_view trimmed =
              first == std::string_view::npos ? std::string_view() : text.substr(first, text.find_last_not_of(' ') - first + 1);
          sqlite3_result_text64(ctx, trimmed.data(), trimmed.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
          break;
        }
        // A text without NUL goes with its terminator (length -1), so SQLite
        // need not copy it once more to terminate it when it is read.
        if (v.bytes.data() == c.scratch.data() && v.bytes.size() == c.scratch.size() &&
            v.bytes.find('\0') == std::string_view::npos)
          sqlite3_result_text(ctx, c.scratch.c_str(), -1, SQLITE_TRANSIENT);
        else
          sqlite3_result_text64(ctx, v.bytes.data(), v.bytes.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        break;
      case DbfValue::Kind::Blob:
        sqlite3_result_blob64(ctx, v.bytes.data(), v.bytes.size(), SQLITE_TRANSIENT);
        break;
    }
  } catch (const std::exception& e) {
    sqlite3_result_error(ctx, e.what(), -1);
  }
  return SQLITE_OK;
}

int Rowid(sqlite3_vtab_cursor* cursor, sqlite3_int64* rowid) {
  *rowid = static_cast<DbfCursor*>(cursor)->current + 1;
  return SQLITE_OK;
}

int Update(sqlite3_vtab* vtab, int, sqlite3_value**, sqlite3_int64*) {
  sqlite3_free(vtab->zErrMsg);
  vtab->zErrMsg =
      Message("DBF tables are read-only here: '" + static_cast<DbfVtab*>(vtab)->table->name() + "' cannot be changed");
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

void RegisterDbfModule(sqlite3* db) { sqlite3_create_module_v2(db, "dbf", &kModule, nullptr, nullptr); }

}  // namespace vesk::db
