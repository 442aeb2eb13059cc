// File store: whole files as rows of _Vesk_File_Store_, so every workstation
// that shares the database gets the same print-form templates. A stored file
// (its insert, the update of its name and size, and its content) is written in
// one transaction where the driver has them.

#include <sys/stat.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "api/Tvesk_api.h"
#include "api/api_call.h"
#include "api/error_codes.h"
#include "api/scoped_cursor.h"
#include "db/bound_statement.h"
#include "db/connection.h"
#include "db/cursor/query.h"
#include "db/write_transaction.h"
#include "rtl/stream.h"
#include "schema/internal_tables.h"
#include "store/insert_wait.h"

using vesk::api::kFailed;
using vesk::api::kOk;
using vesk::api::ScopedCursor;
using vesk::db::ExecuteBound;
using vesk::db::ReadBound;

namespace {

constexpr const char* kIdGenerator = "Vesk_global_generator";
constexpr const char* kTable = "_Vesk_File_Store_";

// The stored name: the last component of the path, whichever separator the
// storing workstation used (C:\forms\Polis.xls and /forms/Polis.xls both give
// Polis.xls).
std::string BareFileName(std::string_view path) {
  const auto slash = path.find_last_of("\\/");
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// Why: the name comes from the database, where another tool may have written
// anything; it must not lead the file out of the target folder.
const std::string& CheckedStoredName(const std::string& name, long id) {
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
      name.find('\0') != std::string::npos)
    throw std::runtime_error("dbSaveFileFromStore: недопустимое имя файла в хранилище (id=" + std::to_string(id) +
                             "): \"" + name + "\"");
  return name;
}

constexpr const char* kWhereId = " where [id]=?";

// The stored content written into `target` straight from the fetched row: a
// file of many megabytes is copied once, where the field's value would copy it
// three more times on its way.
void WriteBody(TADOQuery& cursor, TStream& target) {
  TField& body = cursor.FieldByName("body");
  const vesk::db::Cell* cell = cursor.BrowseCell(body.Index());
  if (cell == nullptr || (cell->kind != vesk::db::Cell::Kind::Blob && cell->kind != vesk::db::Cell::Kind::Text)) {
    body.SaveToStream(target);
    return;
  }
  const std::string_view bytes = cursor.CellBytes(*cell);
  if (!bytes.empty()) target.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
}

enum class StoreForm {
  File,    // vesk_api: a disk file; a non-zero id must name an existing row
  Stream,  // vesk_api_001: a stream or a disk file; a positive id without a row is created
};

struct StoreRequest {
  StoreForm form;
  const AnsiString& fileName;
  long id;
  bool system;
  TStream* stream;     // null: read the named file
  bool waitForInsert;  // vesk_api_002 and later
};

// The store after the table check. `reached` gets the row id as soon as it is
// chosen. Returns the id, or 0 with `err` set.
long StoreFile(vesk_api& api, int& err, const StoreRequest& r, long& reached) {
  // Why the content is read first: the transaction below then holds the
  // database's write lock only for database work, never while a caller's
  // stream or a file is being read; and a source that fails midway has
  // changed nothing.
  std::unique_ptr<TFileStream> file;
  TStream* source = r.stream;
  if (source == nullptr) {
    file = std::make_unique<TFileStream>(r.fileName, TFileStream::fmOpenRead);
    source = file.get();
  }
  const std::int64_t size = source->Size();
  source->SetPosition(0);  // the whole content, whatever the caller's position
  Bytes body = source->ReadAll();
  file.reset();

  long id = r.id;
  if (id == 0) {
    id = api.dbGenerateId(err, kIdGenerator);
    if (err != kOk) return 0;
  }
  reached = id;

  int connErr = kOk;
  TADOConnection& connection = *api.dbGetConnection(connErr);
  vesk::db::WriteTransaction transaction(connection);
  bool insert = r.id == 0;
  if (r.form == StoreForm::Stream && r.id != 0) {
    // Counted inside the transaction, so two workstations storing under the
    // same new id cannot both find it free.
    const int rows = ReadBound<int>(api, err, std::string("select count(*) from ") + kTable + kWhereId, {id});
    if (err != kOk) return 0;
    insert = rows == 0 && id > 0;
  }
  if (insert) {
    ExecuteBound(api, err, std::string("insert into ") + kTable + " (id,deleted)values(?,0)", {id});
    if (err != kOk) return 0;
    if (r.waitForInsert && !vesk::store::WaitForInsertRow(api, kTable, "id", static_cast<int>(id))) {
      err = kFailed;
      return 0;
    }
  }
  // Name, size, flag and content in one update: every update of the row reads
  // and rewrites the whole record, content included, and an editable cursor
  // would moreover fetch the old content and read the new one back. The
  // values are built in place: a list initialiser would copy the content.
  std::vector<Variant> values;
  values.reserve(5);
  values.emplace_back(BareFileName(r.fileName));
  values.emplace_back(size);
  values.emplace_back(r.system ? 1 : 0);
  values.emplace_back(std::move(body));
  values.emplace_back(id);
  const int rows = ExecuteBound(
      api, err, std::string("update ") + kTable + " set File_name=?,File_size=?,system=?,body=?" + kWhereId, values);
  if (err != kOk) return 0;
  if (rows == 0)
    throw std::runtime_error("dbAddUpdateFileToStore: в хранилище нет файла с id=" + std::to_string(id));
  transaction.Commit();
  return id;
}

}  // namespace

long vesk_api::dbAddUpdateFileToStore(int& err, AnsiString fileName, long id, bool system) {
  long reached = 0;
  long stored = 0;
  Operation(err, kStoredNames, [&] {
    if (!EnsureTable(vesk::schema::kFileStoreProbe, std::string(vesk::schema::kFileStoreCreate), false)) {
      err = kFailed;
      return;
    }
    stored = StoreFile(*this, err, {StoreForm::File, fileName, id, system, nullptr, false}, reached);
  });
  return err == kOk ? stored : reached;
}

long vesk_api_001::dbAddUpdateFileToStore(int& err, AnsiString fileName, long id, bool system, TStream* stream) {
  return Operation(err, kStoredNames, 0L, [&]() -> long {
    if (!EnsureTable(vesk::schema::kFileStoreProbe, std::string(vesk::schema::kFileStoreCreate), false)) {
      err = kFailed;
      return 0;
    }
    long reached = 0;
    return StoreFile(*this, err, {StoreForm::Stream, fileName, id, system, stream, ClassLevel() >= 2}, reached);
  });
}

AnsiString vesk_api::dbGetFileNameInStore(int& err, long id) {
  return Operation(err, kStoredNames, AnsiString(), [&] {
    return ReadBound<AnsiString>(*this, err, std::string("select File_name from ") + kTable + kWhereId, {id});
  });
}

namespace {

// The stored file's row; a missing row is a failure.
TADOQuery* OpenStoredFile(vesk_api& api, int& err, long id) {
  TADOQuery* cursor =
      vesk::db::OpenBound(api, err, std::string("select [id],body,File_name from ") + kTable + kWhereId, {id});
  if (err == kOk && cursor->IsEmpty()) {
    int ignored = kOk;
    api.dbCloseCursor(ignored, cursor);
    throw std::runtime_error("dbSaveFileFromStore: в хранилище нет файла с id=" + std::to_string(id));
  }
  return cursor;
}

}  // namespace

void vesk_api::dbSaveFileFromStore(int& err, long id, AnsiString path, bool pathIsFile) {
  Operation(err, kStoredNames, [&] {
    ScopedCursor cursor(*this, OpenStoredFile(*this, err, id));
    if (err != kOk) return;
    if (pathIsFile) {
      cursor->FieldByName("body").SaveToFile(path);
      return;
    }
    ::mkdir(path.c_str(), 0755);  // one level; an existing folder is fine, other failures show at the write
    // Why no link is followed: the stored name comes from the database, so
    // another workstation chooses it; a link planted under that name in the
    // folder must not redirect the write elsewhere.
    TFileStream file(path + "/" + CheckedStoredName(cursor->FieldByName("File_name").AsString(), id),
                     TFileStream::fmCreate, TFileStream::LastLink::Refuse);
    cursor->FieldByName("body").SaveToStream(file);
  });
}

void vesk_api::dbSaveFileFromStore(int& err, long id, TStream* target) {
  Operation(err, kStoredNames, [&] {
    if (target == nullptr) throw std::invalid_argument("dbSaveFileFromStore: поток не задан");
    ScopedCursor cursor(*this, OpenStoredFile(*this, err, id));
    if (err != kOk) return;
    WriteBody(*cursor, *target);
  });
}

void vesk_api::dbDeleteFileFromStore(int& err, long id) {
  Operation(err, kStoredNames, [&] {
    const bool system = ReadBound<bool>(*this, err, std::string("select system from ") + kTable + kWhereId, {id});
    // Why a failed read stops here: taking it for "not a system file" would
    // remove a system file physically.
    if (err != kOk) return;
    ExecuteBound(*this, err,
                 system ? std::string("update ") + kTable + " set deleted=1" + kWhereId
                        : std::string("delete from ") + kTable + kWhereId,
                 {id});
  });
}
