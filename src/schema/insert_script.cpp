// The insert script generator: one insert statement per row, with literals that
// read back on the target as the same values (script_literals.h).

#include <stdexcept>
#include <string>
#include <vector>

#include "api/Tvesk_api.h"
#include "api/api_call.h"
#include "api/scoped_cursor.h"
#include "api/error_codes.h"
#include "db/connection_kinds.h"
#include "db/cursor/query.h"
#include "db/sql/sql_dialect.h"
#include "db/sql/sql_text.h"
#include "schema/script_columns.h"
#include "schema/script_literals.h"
#include "ui/progress_window.h"

using vesk::api::kFailed;
using vesk::api::kOk;

namespace {

using vesk::schema::ScriptKind;

// The progress window of the generator, closed on every way out.
class ScriptProgress {
 public:
  ScriptProgress(const AnsiString& table, int rows) {
    form_.SetCaption("Прогресс");
    form_.ProgressBar1().SetMax(rows - 1);
    form_.ProgressBar1().SetPosition(0);
    form_.Label1().SetCaption("Генерация скрипта для таблицы " + table);
    form_.Show();
    vesk::ui::ProcessMessages();
  }
  ~ScriptProgress() { form_.Close(); }
  ScriptProgress(const ScriptProgress&) = delete;
  ScriptProgress& operator=(const ScriptProgress&) = delete;

  void Advance() {
    form_.ProgressBar1().SetPosition(form_.ProgressBar1().Position() + 1);
    vesk::ui::ProcessMessages();
  }

 private:
  TImport_DBF_Progres_Form form_;
};

}  // namespace

AnsiString vesk_api::Internal_Generate_Insert_Data_Table_Script(int& err, AnsiString table, TStringList* script) {
  return Operation(err, AnsiString(), [&]() -> AnsiString {
    if (script == nullptr)
      throw std::invalid_argument("Internal_Generate_Insert_Data_Table_Script: не задан список для скрипта");
    script->Clear();
    vesk::db::CheckIdentifier(table);
    vesk::api::ScopedCursor q(*this, dbGetCursor(err, "select * from " + table, 1, 1));
    if (err != kOk) return {};
    const int count = q->FieldCount();
    if (count == 0) return {};

    std::vector<TField*> fields;
    std::vector<ScriptKind> kinds;
    std::string prefix = "insert into " + table + " (";
    for (int i = 0; i < count; ++i) {
      fields.push_back(&q->Fields(i));
      kinds.push_back(vesk::schema::ScriptKindOf(fields.back()->DataType()));
      if (i > 0) prefix += ',';
      prefix += "[" + fields.back()->FieldName() + "]";
    }
    prefix += ")values(";
    // Objects of vesk_api itself double the quotes; later classes also spell
    // line breaks and the characters a dialect treats specially as functions.
    auto* prepared = class_level_ >= 1 ? static_cast<vesk_api_001*>(this) : nullptr;

    // MS SQL takes the ids of an identity column only while identity_insert
    // is on for the table; the rows keep their ids as on the other dialects.
    bool identity = false;
    for (const TField* f : fields) identity = identity || f->DataType() == TFieldType::ftAutoInc;
    identity = identity && vesk::db::DialectFor(db_dialect_).NeedsIdentityInsert() && !q->IsEmpty();
    if (identity) script->Add("set identity_insert " + table + " on");

    ScriptProgress progress(table, q->RecordCount());
    std::string statement;
    for (q->First(); !q->Eof(); q->Next()) {
      statement.assign(prefix);
      for (int i = 0; i < count; ++i) {
        if (i > 0) statement += ',';
        const TField& f = *fields[static_cast<std::size_t>(i)];
        const ScriptKind kind = kinds[static_cast<std::size_t>(i)];
        if (kind == ScriptKind::Other) {
          err = kFailed;
          Internal_SetLastError("Internal_Generate_Insert_Data_Table_Script: the column " + f.FieldName() + " of " +
                                table + " has a type (" + vesk::db::FieldTypeName(f.DataType()) +
                                ") the script cannot write");
          return f.FieldName();
        }
        // Why NULL for every kind: the text of a null field is "", which
        // would turn a null text into '' and make "values(,..." of a null number.
        if (f.IsNull()) {
          statement += "NULL";
          continue;
        }
        switch (kind) {
          case ScriptKind::Text:
            if (prepared == nullptr) {
              statement += vesk::db::QuoteText(f.AsString());
            } else {
              int prepareErr = kOk;
              statement += '\'';
              statement += prepared->Internal_Prepare_SQL_Text(prepareErr, f.AsString());
              statement += '\'';
            }
            break;
          case ScriptKind::Integer: statement += f.AsString(); break;
          case ScriptKind::Boolean: statement += f.AsBoolean() ? '1' : '0'; break;
          case ScriptKind::Float: vesk::schema::AppendFloatLiteral(statement, f.AsFloat()); break;
          case ScriptKind::Date: {
            const TDateTime value = f.AsDateTime();
            if (value.Value() > 0)
              vesk::schema::AppendDateLiteral(statement, value, db_dialect_);
            else
              statement += "NULL";
            break;
          }
          case ScriptKind::Other: break;
        }
      }
      statement += ')';
      script->Add(statement);
      progress.Advance();
    }
    if (identity) script->Add("set identity_insert " + table + " off");
    q.Close(err);
    return {};
  });
}
