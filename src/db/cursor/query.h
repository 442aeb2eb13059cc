#pragma once

/// @file
/// TADOQuery: the cursor that modules use, named and shaped like the VCL's.
/// Open runs the statement and fetches the whole result client-side; the cursor
/// then navigates, locates and edits in memory. Posting an edit writes to the
/// single base table of the columns with an optimistic UPDATE whose WHERE holds
/// every original non-blob column (NULLs as IS NULL), values bound as
/// parameters, and re-reads the posted row; a row changed or deleted by someone
/// else since it was read gives DbError(Conflict) and writes nothing.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "db/db_error.h"
#include "db/cursor/field.h"
#include "db/cursor/field_type.h"
#include "db/cursor/result_set.h"
#include "db/sql_form.h"
#include "rtl/string_list.h"
#include "rtl/variant.h"

class TADOConnection;

/// The lock type: ltReadOnly refuses edits; the others edit with optimistic
/// updates.
enum class TLockType { ltUnspecified, ltReadOnly, ltPessimistic, ltOptimistic, ltBatchOptimistic };
/// Cursor type and location are recorded for ported code; every cursor here is
/// client-side and static in content.
enum class TCursorType { ctUnspecified, ctOpenForwardOnly, ctKeyset, ctDynamic, ctStatic };
/// Recorded for ported code (see TCursorType).
enum class TCursorLocation { clUseServer, clUseClient };
/// The state of a cursor: closed, browsing, editing the current record or
/// inserting a new one.
enum class TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

/// How TADOQuery::Locate compares texts.
struct TLocateOptions {
  bool caseInsensitive = false;  ///< text compared ignoring letter case (Cyrillic included)
  bool partialKey = false;       ///< text field matches when it begins with the value
};

/// The cursor that modules use (see the file's description). A cursor of
/// vesk_api::dbGetCursor belongs to its API object; give it back with
/// vesk_api::dbCloseCursor. Failures throw vesk::db::DbError.
class TADOQuery {
 public:
  /// A cursor without a connection.
  TADOQuery();
  /// A closed cursor on `connection`, which must outlive it.
  explicit TADOQuery(TADOConnection* connection);
  TADOQuery(const TADOQuery&) = delete;
  TADOQuery& operator=(const TADOQuery&) = delete;
  ~TADOQuery();

  // --- settings -------------------------------------------------------------
  /// The connection the statement runs on; not owned by the cursor.
  TADOConnection* Connection() const { return connection_; }
  /// Binds to `connection` (closing the cursor when it is open).
  void SetConnection(TADOConnection* connection);

  /// The statement lines; the statement is their Text. Change them while the
  /// cursor is closed (SetSQLText closes it).
  TStrings& SQL();
  /// The statement lines, read-only.
  const TStrings& SQL() const;
  /// The statement: the lines joined with CR LF.
  AnsiString SQLText() const { return SQL().Text(); }
  /// Replaces the statement, closing the cursor.
  void SetSQLText(std::string_view text);

  /// How the statement is written (Jet SQL unless the library's dialect code
  /// says it wrote the engine's own SQL).
  void SetSqlForm(vesk::db::SqlForm form) { sql_form_ = form; }

  /// Values for the statement's '?' markers, in order.
  std::vector<Variant>& Parameters() { return parameters_; }
  /// Kept for ported code: ':' in a statement is never taken for a parameter here.
  bool ParamCheck() const { return param_check_; }
  /// Sets the recorded ParamCheck flag.
  void SetParamCheck(bool on) { param_check_ = on; }

  /// The lock type (ltReadOnly: no edits).
  TLockType LockType() const { return lock_type_; }
  /// Sets the lock type.
  void SetLockType(TLockType t) { lock_type_ = t; }
  /// The recorded cursor type.
  TCursorType CursorType() const { return cursor_type_; }
  /// Records the cursor type.
  void SetCursorType(TCursorType t) { cursor_type_ = t; }
  /// The recorded cursor location.
  TCursorLocation CursorLocation() const { return cursor_location_; }
  /// Records the cursor location.
  void SetCursorLocation(TCursorLocation l) { cursor_location_ = l; }

  /// Recordset dynamic properties ("Update Criteria", "Update Resync") are
  /// stored for ported code; updates always use all columns and resync the row.
  void SetProperty(std::string_view name, const Variant& value);
  /// A stored dynamic property, Null when never set.
  Variant Property(std::string_view name) const;

  // --- open and close ---------------------------------------------------------
  /// Runs the statement and fetches every row; stands on the first. DbError for
  /// a closed or missing connection, an empty statement, a statement that
  /// returns no result set (nothing is run then) or an engine failure.
  void Open();
  /// Drops the rows and fields; pending edits are discarded.
  void Close();
  /// Whether the cursor is open.
  bool Active() const { return state_ != TDataSetState::dsInactive; }
  /// Opens or closes the cursor.
  void SetActive(bool on) { on ? Open() : Close(); }
  /// Runs the statement again; stands on the first record.
  void Requery();

  // --- navigation (a pending edit is posted first, as the VCL does) ----------
  /// Moves to the first record.
  void First();
  /// Moves to the last record.
  void Last();
  /// Moves to the next record; Eof() after the last one.
  void Next();
  /// Moves to the previous record; Bof() before the first one.
  void Prior();
  /// Moves by `distance` records, clamped to the ends; returns the moved count.
  int MoveBy(int distance);
  /// True after moving past the last record, and on an empty cursor.
  bool Eof() const { return eof_; }
  /// True after moving before the first record, and on an empty cursor.
  bool Bof() const { return bof_; }
  /// True when there is no record (a record being inserted counts).
  bool IsEmpty() const { return RecordCount() == 0 && state_ != TDataSetState::dsInsert; }
  /// The number of records.
  int RecordCount() const;
  /// 1-based number of the current record, 0 when there is none.
  int RecNo() const;
  /// Moves to the 1-based record `recNo`.
  void SetRecNo(int recNo);

  // --- fields: owned by the cursor, valid until it closes ---------------------
  /// The number of fields.
  int FieldCount() const { return static_cast<int>(fields_.size()); }
  /// Field `index` (from 0); DbError(Cursor) "Field index N is out of range
  /// (the cursor has M fields)".
  TField& Fields(int index);
  /// The field named `name` ignoring letter case; DbError(Cursor) "Field 'x' not found".
  TField& FieldByName(std::string_view name);
  /// The field named `name`, nullptr when there is no such field.
  TField* FindField(std::string_view name);
  /// The definitions of the fields.
  const TFieldDefs& FieldDefs() const { return field_defs_; }
  /// Names of the fields in order.
  void GetFieldNames(TStrings& list) const;

  // --- locate -----------------------------------------------------------------
  /// Moves to the first record whose field equals `value` (converted to the
  /// field's kind; texts by the options); returns false and stays put when none.
  bool Locate(std::string_view fieldName, const Variant& value, TLocateOptions options = {});

  // --- editing ----------------------------------------------------------------
  /// The cursor's state.
  TDataSetState State() const { return state_; }
  /// True while editing or inserting and a field was set.
  bool Modified() const;
  /// Starts editing the current record. Cannot-modify errors (read-only lock,
  /// no single base table) come here,
  /// before anything changes. Edit on an empty cursor inserts, as the VCL does.
  /// When the statement reads the table more than once (a self-join), edits go
  /// to the alias of the first column that names one; from here on the fields
  /// of its other aliases are read-only.
  void Edit();
  /// Starts a new empty record before the current one.
  void Insert();
  /// Starts a new empty record at the end.
  void Append();
  /// Writes the edited or new record and re-reads it from the table.
  /// DbError(Conflict) when the row was changed or deleted meanwhile; the cursor
  /// stays in its state with the edits then, so the caller may Cancel.
  void Post();
  /// Discards the edits or the new record.
  void Cancel();
  /// Deletes the current record from the table (optimistic, as Post).
  void Delete();

  // --- for TField and the connection; modules use the fields instead ---------
  /// The current record's value of field `index` in storage form: the edit
  /// buffer while editing, Null without a current record.
  Variant StoredValue(int index) const;
  /// The fast path of the field readers: the current record's cell while
  /// browsing (nullptr otherwise, or without a current record), and the bytes
  /// of a text or blob cell.
  const vesk::db::Cell* BrowseCell(int index) const {
    return state_ == TDataSetState::dsBrowse && result_.RowCount() != 0
               ? &result_.At(static_cast<std::size_t>(current_), static_cast<std::size_t>(index))
               : nullptr;
  }
  /// The bytes of a text or blob cell of BrowseCell.
  std::string_view CellBytes(const vesk::db::Cell& cell) const { return result_.BytesOf(cell); }
  /// Sets field `index` of the edit buffer (checks state and read-only).
  void SetStoredValue(int index, Variant value);

  /// Called by the connection when it closes or goes away.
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
  vesk::db::SqlForm sql_form_ = vesk::db::SqlForm::Jet;
  TLockType lock_type_ = TLockType::ltOptimistic;
  TCursorType cursor_type_ = TCursorType::ctStatic;
  TCursorLocation cursor_location_ = TCursorLocation::clUseClient;
  std::vector<std::pair<std::string, Variant>> properties_;

  TDataSetState state_ = TDataSetState::dsInactive;
  vesk::db::ResultSet result_;
  TFieldDefs field_defs_;
  std::vector<TField> fields_;  // room made for all at once: they never move while open
  int current_ = 0;  // row index of the current record
  bool bof_ = true;
  bool eof_ = true;

  std::vector<Variant> edit_row_;  // the record being edited or inserted
  std::vector<bool> modified_;
  int insert_at_ = 0;              // where an inserted record goes in the rows
  std::unique_ptr<EditTarget> target_;
};
