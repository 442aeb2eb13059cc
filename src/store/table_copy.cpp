// Copying a whole table from one API object's database to another's, and from
// the DWR database.

#include <algorithm>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "api/Tvesk_api.h"
#include "api/api_call.h"
#include "api/scoped_cursor.h"
#include "api/error_codes.h"
#include "db/connection.h"
#include "db/sql/sql_dialect.h"
#include "db/connection_string.h"
#include "db/cursor/query.h"
#include "db/sql/sql_text.h"
#include "db/write_transaction.h"
#include "rtl/ansi_string.h"
#include "store/api_access.h"
#include "ui/progress_window.h"
#include "ui/ui_services.h"

using vesk::api::kOk;

namespace {

using vesk::api::ScopedCursor;
using vesk::store::ConnectionOf;
using vesk::store::OpenedCursor;

// Rows posted per transaction.
constexpr int kRowsPerTransaction = 2000;

// Whether two API objects reach one database: the same object or connection,
// or two connections to one embedded file.
bool SameDatabase(const vesk_api& a, const vesk_api& b) {
  if (&a == &b || vesk::rtl::SameText(a.ConnectionString(), b.ConnectionString())) return true;
  if (!vesk::db::DialectFor(a.DbDialect()).EmbeddedFile() || !vesk::db::DialectFor(b.DbDialect()).EmbeddedFile())
    return false;
  auto file = [](const vesk_api& api) {
    std::string path = vesk::db::ConnectionString::Parse(api.ConnectionString()).Value("Data Source");
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
  };
  std::error_code ec;
  return std::filesystem::equivalent(file(a), file(b), ec);
}

bool IsText(TFieldType type) {
  return type == TFieldType::ftString || type == TFieldType::ftFixedChar || type == TFieldType::ftWideString;
}

// The progress window of the copy, closed on every way out.
class CopyProgress {
 public:
  CopyProgress(const std::string& label, bool show) {
    form_.ProgressBar1().SetMin(0);
    form_.ProgressBar1().SetPosition(0);
    form_.Label1().SetCaption(label);
    if (show) form_.Show();
  }
  ~CopyProgress() { form_.Close(); }
  CopyProgress(const CopyProgress&) = delete;
  CopyProgress& operator=(const CopyProgress&) = delete;
  TProgress_Form& form() { return form_; }

 private:
  TProgress_Form form_;
};

}  // namespace

void vesk_api_025::Internal_Copy_Table_From_API_to_API(int& err, vesk_api_025* source, AnsiString sourceTable,
                                                       AnsiString sourceClause, vesk_api_025* target,
                                                       AnsiString targetTable, bool showProgress) {
  Operation(err, [&] {
    if (source == nullptr) source = this;
    if (sourceTable.empty()) {
      err = vesk::api::kFailed;
      return;
    }
    if (target == nullptr) target = source;
    if (targetTable.empty()) targetTable = sourceTable;
    vesk::db::CheckIdentifier(sourceTable);
    vesk::db::CheckIdentifier(targetTable);
    // The target is dropped before the source is read: onto itself that
    // would leave the table empty.
    if (SameDatabase(*target, *source) && vesk::rtl::SameText(targetTable, sourceTable))
      throw std::invalid_argument("Таблицу " + sourceTable + " нельзя копировать саму в себя");

    CopyProgress progress("Копируем таблицу из " + sourceTable + " в " + targetTable, showProgress);
    TStringList lines;
    int stepErr = kOk;
    source->Internal_Generate_Create_Table_Script(stepErr, sourceTable, &lines);
    target->dbExecuteQuery(stepErr, "drop table " + targetTable);
    for (int i = 0; i < lines.Count(); ++i)
      target->dbExecuteQuery(stepErr,
                             vesk::rtl::ReplaceAll(lines[i], " " + sourceTable + " ", " " + targetTable + " ", true));

    const std::string clause = vesk::rtl::Trim(sourceClause).empty() ? std::string() : " " + sourceClause;
    ScopedCursor from(*source, OpenedCursor(*source, "select * from " + sourceTable + clause, 1));
    ScopedCursor to(*target, OpenedCursor(*target, "select * from " + targetTable, 0));
    const int rows = from->RecordCount();
    progress.form().ProgressBar1().SetMax(rows - 1);
    progress.form().ProgressBar1().SetPosition(0);
    vesk::ui::ProcessMessages();
    lines.Clear();

    int targetErr = kOk;
    TADOConnection* connection = target->dbGetConnection(targetErr);
    if (connection == nullptr) throw std::runtime_error(target->LastMessage());
    std::unique_ptr<vesk::db::WriteTransaction> transaction;
    from->First();
    for (int r = 0; r < rows; ++r) {
      if (!transaction) transaction = std::make_unique<vesk::db::WriteTransaction>(*connection);
      to->Append();
      for (int k = 0; k < from->FieldCount(); ++k) {
        const TField& field = from->Fields(k);
        try {
          if (debug_mode_ && field.FieldName() == "TICK") continue;
          if (IsText(field.DataType()) && !field.IsNull())
            to->Fields(k).SetAsString(vesk::rtl::Trim(field.AsString()));
          else
            to->Fields(k).SetValue(field.Value());
        } catch (const std::exception& e) {
          lines.Add("Row " + std::to_string(r + 1) + " " + field.FieldName() + " " + e.what());
        }
      }
      try {
        to->Post();
      } catch (...) {
        // The rows posted before this one stay.
        to->Cancel();
        transaction->Commit();
        throw;
      }
      if ((r + 1) % kRowsPerTransaction == 0) {
        transaction->Commit();
        transaction.reset();
      }
      from->Next();
      progress.form().ProgressBar1().SetPosition(r);
      if (r + 1 == rows) vesk::ui::RequestPump();  // the last row is shown
      vesk::ui::ProcessMessages();
    }
    if (transaction) transaction->Commit();
    if (lines.Count() > 0) vesk::api::ShowMessage(*this, lines.Text());
  });
}

void vesk_api_025::dbCopyTableFromDWR(int& err, AnsiString sourceTable, AnsiString sourceClause, AnsiString targetTable,
                                      vesk_api_025* dwrApi, bool showProgress) {
  Operation(err, [&] {
    if (dwrApi == nullptr) {
      // The DWR API object is always one of the newest class.
      dwrApi = static_cast<vesk_api_032*>(glDic_Get_DWR_API(err, false));
    }
    if (dwrApi == nullptr) return;
    Internal_Copy_Table_From_API_to_API(err, dwrApi, sourceTable, sourceClause, this, targetTable, showProgress);
  });
}
