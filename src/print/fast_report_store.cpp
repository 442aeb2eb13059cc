#include "print/fast_report_store.h"

#include <cmath>
#include <stdexcept>

#include "api/Tvesk_api.h"
#include "api/scoped_cursor.h"
#include "api/error_codes.h"
#include "db/cursor/query.h"
#include "db/bound_statement.h"
#include "db/write_transaction.h"
#include "print/fast_report_form.h"
#include "rtl/stream.h"
#include "store/api_access.h"

using vesk::api::kOk;

namespace vesk::print {

namespace {

constexpr const char* kFileStore = "_Vesk_File_Store_";
constexpr const char* kFileIdGenerator = "Vesk_global_generator";

// An API step's failure as an exception with its last message.
void Check(vesk_api& api, int err) {
  if (err != kOk) throw std::runtime_error(api.LastMessage());
}

struct StoredFile {
  AnsiString name = kFrTemplateFileName;
  bool system = false;
};

// The name and flag the file `id` is stored with; the defaults of a first
// template when its row is gone.
StoredFile StoredFileOf(vesk_api_005& api, long id) {
  int err = kOk;
  api::ScopedCursor cursor(api, api.dbGetCursor(err, std::string("select File_name,system from ") + kFileStore +
                                                         " where [id]=" + std::to_string(id), 1, 1));
  Check(api, err);
  StoredFile file;
  if (!cursor->IsEmpty()) {
    if (const AnsiString name = cursor->FieldByName("File_name").AsString(); !name.empty()) file.name = name;
    file.system = cursor->FieldByName("system").AsBoolean();
  }
  return file;
}

void Store(vesk_api_005& api, long id, const StoredFile& file, std::string_view bytes) {
  TMemoryStream stream(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  int err = kOk;
  api.dbAddUpdateFileToStore(err, file.name, id, file.system, &stream);
  Check(api, err);
}

}  // namespace

long StoreFormTemplate(vesk_api_005& api, const AnsiString& formName, long fileId, std::string_view bytes) {
  int err = kOk;
  // Drawn before the transaction: a generator may wait for another
  // workstation's flag, whose holder would need the write lock held below.
  // Unused when the form turns out to have its template already.
  long newId = 0;
  if (fileId <= 0) {
    newId = api.dbGenerateId(err, kFileIdGenerator);
    Check(api, err);
  }

  db::WriteTransaction transaction(store::ConnectionOf(api));
  long id = fileId;
  if (id <= 0) {
    const int metaDataId = api.dbGetCurrentMetaDataID(err);
    const int rowId = db::ReadBound<int>(
        api, err, "select [id] from _vesk_fast_reports_forms_ where deleted=0 and name=? and id_meta_data=?",
        {formName, metaDataId});
    Check(api, err);
    if (rowId <= 0)
      throw std::runtime_error("the report form \"" + formName +
                               "\" is not registered for this metadata version: the template was not saved");
    // Read under the write lock: a workstation that saved the first template
    // since this designer opened has linked it, and it is rewritten, not
    // orphaned by a second first template. On a server the form row's lock,
    // taken by updating it to itself, makes a second workstation wait here
    // until the first commits, and then read the first one's link.
    db::ExecuteBound(api, "update _vesk_fast_reports_forms_ set deleted=deleted where [id]=?", {rowId});
    id = api.dbGetIntFromQuery(
        err, "select id_form_in_file_store from _vesk_fast_reports_forms_ where [id]=" + std::to_string(rowId), 0);
    Check(api, err);
    if (id <= 0) {
      id = newId;
      Store(api, id, StoredFile{}, bytes);
      api.dbExecuteQuery(err, "update _vesk_fast_reports_forms_ set id_form_in_file_store=" + std::to_string(id) +
                                  " where [id]=" + std::to_string(rowId));
      Check(api, err);
      transaction.Commit();
      return id;
    }
  }
  Store(api, id, StoredFileOf(api, id), bytes);
  transaction.Commit();
  return id;
}

std::string SettingsText(const std::vector<ui::ReportObjectBounds>& objects) {
  std::string text;
  for (const auto& o : objects) {
    // Why checked: "~" and "#" separate the memo's fields and records, and a
    // value that is not a number would not read back.
    if (o.name.empty() || o.name.find_first_of("~#") != std::string::npos)
      throw std::invalid_argument("the report object name \"" + o.name + "\" cannot be saved in the settings");
    for (double v : {o.left, o.top, o.width, o.height})
      if (!std::isfinite(v)) throw std::invalid_argument("the report object " + o.name + " has no valid place");
    text += SettingsRecord(o.name, o.left, o.top, o.width, o.height);
  }
  return text;
}

void StoreFormSettings(vesk_api_005& api, int formRowId, const std::vector<ui::ReportObjectBounds>& objects) {
  if (formRowId <= 0) {
    const AnsiString message = "Что-то не то с API (fr_rep_designer::SaveNastrClick)";
    api.Internal_SetLastError(message);
    throw std::runtime_error(message);
  }
  AnsiString text = SettingsText(objects);
  int err = kOk;
  int memoId = formRowId;
  // The memo's rewrite (its old rows deleted, every piece inserted) is one
  // transaction of its own.
  api.dbReadWriteInternalMemo(err, text, memoId, false, kFrSettingsMemoTable);
  Check(api, err);
}

}  // namespace vesk::print
