// Internal memos: texts of any length kept in a caller-named memo table as a
// chain of rows of at most 255 characters under a memo id. A rewrite (the
// delete of the old rows and every piece) is one transaction where the driver
// has them, so readers and crashes see the old text or the new one.

#include <functional>
#include <string>
#include <vector>

#include "api/Tvesk_api.h"
#include "api/api_call.h"
#include "db/connection.h"
#include "db/cursor/query.h"
#include "db/sql/sql_text.h"
#include "schema/internal_tables.h"
#include "db/id_block.h"
#include "store/memo_pieces.h"
#include "api/scoped_cursor.h"
#include "api/error_codes.h"
#include "store/write_transaction.h"

using vesk::api::ScopedCursor;
using vesk::api::kFailed;
using vesk::api::kOk;

namespace {

std::string MemoRows(const AnsiString& table, int memoId) {
  return "select * from " + table + " where memo_id=" + std::to_string(memoId);
}

// Tables of the earlier layout keep the piece in a column named `text`; the
// probe fails on them. The probe only reads (an update of no row would take
// the database's write lock on every memo read). The conversion runs as one
// transaction, so a crash between its steps cannot leave the pieces behind in
// a column that the next probe no longer notices. Returns false with err 255
// and the failed step in the last message when any step fails: the
// transaction then rolls back, and the table keeps its old column and texts.
bool ConvertOldLayout(vesk_api& api, int& err, const AnsiString& table) {
  api.dbExecuteQuery(err, "select memo_text from " + table + " where 1=0");
  if (err == kOk) return true;
  err = kOk;
  vesk::store::WriteTransaction transaction(*api.dbGetConnection(err));
  auto step = [&](const char* what, const std::function<void()>& run) {
    if (err != kOk) return;
    run();
    if (err != kOk) {
      err = kFailed;
      api.Internal_SetLastError("Converting memo table " + table + " to the memo_text column failed at " + what +
                                "; nothing was changed: " + api.LastMessage());
    }
  };
  step("adding the column", [&] { api.dbExecuteQuery(err, "alter table " + table + " add memo_text varchar(255) NULL"); });
  step("copying the pieces", [&] { api.dbExecuteQuery(err, "update " + table + " set memo_text=[text]"); });
  // Why verified: the old column is dropped only once every piece is whole in
  // the new one (a trigger or a narrower column could have changed it).
  step("checking the copy", [&] {
    const int differing = api.dbGetIntFromQuery(
        err,
        "select count(*) from " + table +
            " where memo_text<>[text] or (memo_text is null and [text] is not null) or"
            " (memo_text is not null and [text] is null)",
        0);
    if (err == kOk && differing != 0) {
      err = kFailed;
      api.Internal_SetLastError(std::to_string(differing) + " pieces differ from their copies");
    }
  });
  step("dropping the old column", [&] { api.dbExecuteQuery(err, "alter table " + table + " DROP COLUMN [text]"); });
  if (err != kOk) return false;
  transaction.Commit();
  return true;
}

void ReadMemo(vesk_api& api, int& err, AnsiString& text, int memoId, const AnsiString& table) {
  ScopedCursor cursor(api, api.dbGetCursor(err, MemoRows(table, memoId) + " order by [id]", 1, 1));
  if (err != kOk) return;
  AnsiString result;
  TField& piece = cursor->FieldByName("memo_text");
  for (cursor->First(); !cursor->Eof(); cursor->Next()) result += piece.AsString();
  text = std::move(result);
}

void WriteMemo(vesk_api& api, int& err, const AnsiString& text, int& memoId, const AnsiString& table) {
  const std::vector<std::string> pieces = vesk::store::SplitMemoText(text);

  // Every id is drawn before the transaction: a generator runs its own
  // statements on this connection and may wait for another workstation's
  // flag, whose holder would need the write lock the transaction holds.
  const bool fresh = memoId <= 0;
  if (fresh) {
    for (;;) {
      const int candidate = api.dbGenerateId(err, "memo_id_gen_" + table);
      if (err != kOk) return;
      const int rows = api.dbGetIntFromQuery(err, "select count(*) from " + table + " where memo_id=" +
                                                      std::to_string(candidate), 0);
      if (err != kOk) return;
      if (rows <= 0) {
        memoId = candidate;
        break;
      }
    }
  }
  const std::vector<int> rowIds = vesk::db::DrawIds(api, err, table, pieces.size());
  if (err != kOk) return;  // nothing written: the old text stays whole

  vesk::store::WriteTransaction transaction(*api.dbGetConnection(err));
  if (!fresh) {
    api.dbExecuteQuery(err, "delete from " + table + " where memo_id=" + std::to_string(memoId));
    if (err != kOk) return;
  }
  ScopedCursor cursor(api, api.dbGetCursor(err, MemoRows(table, memoId), 0, 1));
  if (err != kOk) return;
  TField& id = cursor->FieldByName("id");
  TField& memo = cursor->FieldByName("memo_id");
  TField& piece = cursor->FieldByName("memo_text");
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    cursor->Append();
    id.SetAsInteger(rowIds[i]);
    memo.SetAsInteger(memoId);
    piece.SetAsString(pieces[i]);
    cursor->Post();
  }
  cursor.Close(err);
  if (err != kOk) return;
  transaction.Commit();
}

}  // namespace

void vesk_api_001::dbReadWriteInternalMemo(int& err, AnsiString& text, int& memoId, bool read, AnsiString table) {
  Operation(err, kStoredNames, [&] {  // memo tables are addressed by their stored names
    vesk::db::CheckIdentifier(table);
    if (!EnsureTable(vesk::schema::MemoTableProbe(table), vesk::schema::MemoTableCreate(table), false)) {
      err = kFailed;
      return;
    }
    if (!ConvertOldLayout(*this, err, table)) return;
    if (read)
      ReadMemo(*this, err, text, memoId, table);
    else
      WriteMemo(*this, err, text, memoId, table);
  });
}
