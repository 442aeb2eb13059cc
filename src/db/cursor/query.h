#pragma once

// TADOQuery: the cursor that modules use, named and shaped like the VCL's.
// Open runs the statement and fetches the whole result client-side; the cursor
// then navigates, locates and edits in memory. Posting an edit writes to the
// single base table of the columns with an optimistic UPDATE whose WHERE holds
// every original non-blob column (NULLs as IS NULL), values bound as
// parameters, and re-reads the posted row; a row changed or deleted by someone
// else since it was read gives DbError(Conflict) and writes nothing.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "db/db_error.h"
#include "db/cursor/field.h"
#include "db/cursor/field_type.h"
#include "db/cursor/result_set.h"
#include "rtl/string_list.h"
#include "rtl/variant.h"

class TADOConnection;

enum class TLockType { ltUnspecified, ltReadOnly, ltPessimistic, ltOptimistic, ltBatchOptimistic };
// Cursor type and location are recorded for ported code; every cursor here is
// client-side and static in content.
enum class TCursorType { ctUnspecified, ctOpenForwardOnly, ctKeyset, ctDynamic, ctStatic };
enum class TCursorLocation { clUseServer, clUseClient };
enum class TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

struct TLocateOptions {
  bool caseInsensitive = false;  // text compared ignoring letter case (Cyrillic included)
  bool partialKey = false;       // text field matches when it begins with the value
};

class TADOQuery {
 public:
  TADOQuery();
  explicit TADOQuery(TADOConnection* connection);
  TADOQuery(const TADOQuery&) = delete;
  TADOQuery& operator=(const TADOQuery&) = delete;
  ~TADOQuery();

  // --- settings -------------------------------------------------------------
  TADOConnection* Connection() const { return connection_; }
  // Binds to `connection` (closing the cursor when it is open).
  void SetConnection(TADOConnection* connection);

  // The statement lines; the statement is their Text. Change them while the
  // cursor is closed (SetSQLText closes it).
  TStrings& SQL();
  const TStrings& SQL() const;
  AnsiString SQLText() const { return SQL().Text(); }
  void SetSQLText(std::string_view text);

  // Values for the statement's '?' markers, in order.
  std::vector<Variant>& Parameters() { return parameters_; }
  // Kept for ported code: ':' in a statement is never taken for a parameter here.
  bool ParamCheck() const { return param_check_; }
  void SetParamCheck(bool on) { param_check_ = on; }

  TLockType LockType() const { return lock_type_; }
  void SetLockType(TLockType t) { lock_type_ = t; }
  TCursorType CursorType() const { return cursor_type_; }
  void SetCursorType(TCursorType t) { cursor_type_ = t; }
  TCursorLocation CursorLocation() const { return cursor_location_; }
  void SetCursorLocation(TCursorLocation l) { cursor_location_ = l; }

  // Recordset dynamic properties ("Update Criteria", "Update Resync") are
  // stored for ported code; updates always use all columns and resync the row.
  void SetProperty(std::string_view name, const Variant& value);
  Variant Property(std::string_view name) const;  // Null when never set

  // --- open and close ---------------------------------------------------------
  // Runs the statement and fetches every row; stands on the first. DbError for
  // a closed or missing connection, an empty statement, a statement that
  // returns no result set (nothing is run then) or an engine failure.
  void Open();
  // Drops the rows and fields; pending edits are discarded.
  void Close();
  bool Active() const { return state_ != TDataSetState::dsInactive; }
  void SetActive(bool on) { on ? Open() : Close(); }
  // Runs the statement again; stands on the first record.
  void Requery();

  // --- navigation (a pending edit is posted first, as the VCL does) ----------
  void First();
  void Last();
  void Next();
  void Prior();
  // Moves by `distance` records, clamped to the ends; returns the moved count.
  int MoveBy(int distance);
  bool Eof() const { return eof_; }
  bool Bof() const { return bof_; }
  bool IsEmpty() const { return RecordCount() == 0 && state_ != TDataSetState::dsInsert; }
  int RecordCount() const;
  // 1-based number of the current record, 0 when there is none.
  int RecNo() const;
  void SetRecNo(int recNo);

  // --- fields -----------------------------------------------------------------
  int FieldCount() const { return static_cast<int>(fields_.size()); }
  // DbError(Cursor) "Field index N is out of range (the cursor has M fields)".
  TField& Fields(int index);
  // Case-insensitive; DbError(Cursor) "Field 'x' not found".
  TField& FieldByName(std::string_view name);
  // nullptr when there is no such field.
  TField* FindField(std::string_view name);
  const TFieldDefs& FieldDefs() const { return field_defs_; }
  // Names of the fields in order.
  void GetFieldNames(TStrings& list) const;

  // --- locate -----------------------------------------------------------------
  // Moves to the first record whose field equals `value` (converted to the
  // field's kind; texts by the options); returns false and stays put when none.
  bool Locate(std::string_view fieldName, const Variant& value, TLocateOptions options = {});

  // --- editing ----------------------------------------------------------------
  TDataSetState State() const { return state_; }
  // True while editing or inserting and a field was set.
  bool Modified() const;
  // Cannot-modify errors (read-only lock, no single base table) come here,
  // before anything changes. Edit on an empty cursor inserts, as the VCL does.
  // When the statement reads the table more than once (a self-join), edits go
  // to the alias of the first column that names one; from here on the fields
  // of its other aliases are read-only.
  void Edit();
  void Insert();  // a new empty record before the current one
  void Append();  // a new empty record at the end
  // Writes the edited or new record and re-reads it from the table.
  // DbError(Conflict) when the row was changed or deleted meanwhile; the cursor
  // stays in its state with the edits then, so the caller may Cancel.
  void Post();
  void Cancel();
  // Deletes the current record from the table (optimistic, as Post).
  void Delete();

  // --- for TField -------------------------------------------------------------
  // The current record's value of field `index` in storage form: the edit
  // buffer while editing, Null without a current record.
  Variant StoredValue(int index) const;
  // The fast path of the field readers: the current record's cell while
  // browsing (nullptr otherwise, or without a current record), and the bytes
  // of a text or blob cell.
  const vesk::db::Cell* BrowseCell(int index) const {
    return state_ == TDataSetState::dsBrowse && result_.RowCount() != 0
               ? &result_.At(static_cast<std::size_t>(current_), static_cast<std::size_t>(index))
               : nullptr;
  }
  std::string_view CellBytes(const vesk::db::Cell& cell) const { return result_.BytesOf(cell); }
  // Sets field `index` of the edit buffer (checks state and read-only).
  void SetStoredValue(int index, Variant value);

  // Called by the connection when it closes or goes away.
  void ConnectionClosing(bool destroyed);

 private:
  struct EditTarget;  // the base table, its columns and statements

  static bool SameTypedValue(const TField& field, const Variant& stored, const Variant& key);
  // The values of fetched row `row` in storage form.
  std::vector<Variant> RowValues(int row) const { return result_.Row(static_cast<std::size_t>(row)); }
  void CheckActive(const char* operation) const;
  void CheckBrowseMode();
  void CheckEditable(const char* operation);
  void BuildFields();
  void SetPosition(int row);
  int RowCount() const;

  // The statement text as Open runs it.
  const std::string& StatementText();
  void MakeLines() const;

  TADOConnection* connection_ = nullptr;
  // A text given to SetSQLText is kept as it is and split into lines only
  // when SQL() is asked for: most cursors never look at their lines.
  enum class Lines : std::uint8_t {
    Pending,   // text_ is the statement; sql_ is not made yet
    Made,      // text_ is the statement; sql_ holds its lines
    Statement  // sql_ is the statement (SQL() handed it out for editing)
  };
  mutable TStringList sql_;
  mutable Lines lines_ = Lines::Statement;
  std::string text_;
  std::vector<Variant> parameters_;
  bool param_check_ = true;
  TLockType lock_type_ = TLockType::ltOptimistic;
  TCursorType cursor_type_ = TCursorType::ctStatic;
  TCursorLocation cursor_location_ = TCursorLocation::clUseClient;
  std::vector<std::pair<std::string, Variant>> properties_;

  TDataSetState state_ = TDataSetState::dsInactive;
  vesk::db::ResultSet result_;
  TFieldDefs field_defs_;
  std::vector<std::unique_ptr<TField>> fields_;
  int current_ = 0;  // row index of the current record
  bool bof_ = true;
  bool eof_ = true;

  std::vector<Variant> edit_row_;  // the record being edited or inserted
  std::vector<bool> modified_;
  int insert_at_ = 0;              // where an inserted record goes in the rows
  std::unique_ptr<EditTarget> target_;
};
