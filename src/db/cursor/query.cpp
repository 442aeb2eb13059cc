/*
 * Implements the cursor's settings, its opening and closing, navigation, field lookup and Locate
 * over rows held in memory. Open prepares the statement text on the connection's driver, binds
 * Parameters in order, fetches every row into a result buffer borrowed from the connection, and
 * BuildFields derives one field definition per column; Close gives the buffer back. The statement
 * stays in text_ until SQL() splits it into lines, and lines_ records whether text_ or sql_ holds
 * the statement. Navigation moves current_ within the fetched rows and sets bof_ and eof_; most
 * moves first post or cancel a pending edit through CheckBrowseMode.
 */
#include "db/cursor/query.h"

#include <algorithm>

#include "db/connection.h"
#include "db/cursor/query_edit_target.h"
#include "rtl/ansi_string.h"

using vesk::db::DbError;
using vesk::db::ErrorCategory;

namespace {

// The type of a column without a declared type, from the values it holds.
TFieldDef DefFromValues(const std::string& name, const vesk::db::ResultSet& rs, std::size_t column) {
  using Kind = vesk::db::Cell::Kind;
  // Flags for the kinds of value seen in the column; Null cells set none.
  bool anyInt = false, wideInt = false, anyFloat = false, anyText = false, anyBlob = false;
  std::size_t longest = 0;
  for (std::size_t row = 0; row < rs.RowCount(); ++row) {
    const vesk::db::Cell& c = rs.At(row, column);
    switch (c.kind) {
      case Kind::Int:
        anyInt = true;
        // An integer outside 32 bits widens the whole column: a single 3000000000 gives
        // ftLargeint.
        wideInt = wideInt || c.i < INT32_MIN || c.i > INT32_MAX;
        break;
      case Kind::Float: anyFloat = true; break;
      case Kind::Text:
        anyText = true;
        longest = std::max(longest, vesk::rtl::Length(rs.BytesOf(c)));
        break;
      case Kind::Blob: anyBlob = true; break;
      case Kind::Null: break;
    }
  }
  // Priority is blob, then text, then float, then integer; a column holding only Nulls, or no rows
  // at all, becomes ftString of size 255.
  if (anyBlob) return {name, TFieldType::ftBlob, 0};
  if (anyText || (!anyInt && !anyFloat))
    return longest > 255 ? TFieldDef{name, TFieldType::ftMemo, 0} : TFieldDef{name, TFieldType::ftString, 255};
  // Integers mixed with floats give ftFloat.
  if (anyFloat) return {name, TFieldType::ftFloat, 0};
  return {name, wideInt ? TFieldType::ftLargeint : TFieldType::ftInteger, 0};
}

}  // namespace

// Whether a stored value equals `key` (already in the field's storage form),
// compared as the field's kind; a stored text that is not of that kind never
// matches.
bool TADOQuery::SameTypedValue(const TField& field, const Variant& stored, const Variant& key) {
  // Both sides go through FromStored, so the key and the stored value are compared in the same
  // typed form.
  const Variant typed = field.FromStored(stored);
  const Variant typedKey = field.FromStored(key);
  // Differing kinds never match, for example a stored text that FromStored leaves as text against
  // an Int key.
  if (typed.kind() != typedKey.kind()) return false;
  switch (typed.kind()) {
    case Variant::Kind::Int: return typed.AsInt64() == typedKey.AsInt64();
    case Variant::Kind::Blob: return typed.AsBytes() == typedKey.AsBytes();
    case Variant::Kind::Text: return typed.AsString() == typedKey.AsString();
    default: return typed.AsFloat() == typedKey.AsFloat();
  }
}

TADOQuery::TADOQuery() = default;

TADOQuery::TADOQuery(TADOConnection* connection) { SetConnection(connection); }

TADOQuery::~TADOQuery() {
  // Close runs before detaching, so the result buffer still goes back to this connection.
  Close();
  if (connection_) connection_->DetachQuery(this);
}

void TADOQuery::SetConnection(TADOConnection* connection) {
  if (connection == connection_) return;
  // Close runs before the switch, so the old connection gets its buffer back.
  Close();
  if (connection_) connection_->DetachQuery(this);
  connection_ = connection;
  if (connection_) connection_->AttachQuery(this);
}

void TADOQuery::SetSQLText(std::string_view text) {
  Close();
  // Text without CR is kept as given and split only if SQL() is called.
  if (text.find('\r') == std::string_view::npos) {
    text_.assign(text);
    lines_ = Lines::Pending;
  } else {
    // Lone CRs become CR LF in the lines, so that a "--" comment still ends
    // where its line does.
    sql_.SetText(text);
    lines_ = Lines::Statement;
  }
}

void TADOQuery::MakeLines() const {
  // Only a pending text is split; Made and Statement already have their lines.
  if (lines_ != Lines::Pending) return;
  sql_.SetText(text_);
  lines_ = Lines::Made;
}

TStrings& TADOQuery::SQL() {
  MakeLines();
  lines_ = Lines::Statement;  // the caller may edit them from here on
  return sql_;
}

const TStrings& TADOQuery::SQL() const {
  // The const path leaves the state at Made, so text_ remains the statement and is not rebuilt.
  MakeLines();
  return sql_;
}

const std::string& TADOQuery::StatementText() {
  // Once the lines have been handed out for editing, the text is rejoined from them on every call.
  if (lines_ == Lines::Statement) text_ = sql_.Text();
  return text_;
}

void TADOQuery::SetProperty(std::string_view name, const Variant& value) {
  // Names match ignoring case, so setting a name again in other letter case replaces the value
  // rather than adding a second entry.
  for (auto& [k, v] : properties_)
    if (vesk::rtl::SameText(k, name)) {
      v = value;
      return;
    }
  properties_.emplace_back(std::string(name), value);
}

Variant TADOQuery::Property(std::string_view name) const {
  for (const auto& [k, v] : properties_)
    if (vesk::rtl::SameText(k, name)) return v;
  return {};
}

// ---- open and close ----------------------------------------------------------

void TADOQuery::Open() {
  // Open on an open cursor does not rerun the statement; Requery does.
  if (Active()) return;
  if (!connection_) throw DbError(ErrorCategory::Connection, "The cursor has no connection");
  vesk::db::Driver& driver = connection_->driver();
  const std::string& text = StatementText();
  // A text made only of spaces and control bytes counts as empty.
  if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) <= ' '; }))
    throw DbError(ErrorCategory::Statement, "The cursor has no statement text");

  // The column check comes before any binding or fetch, so a statement without a result set never
  // runs.
  std::unique_ptr<vesk::db::Statement> stmt = driver.Prepare(text, sql_form_);
  // Why: a cursor on an UPDATE would run it just to find there is no result.
  if (stmt->ColumnCount() == 0)
    throw DbError(ErrorCategory::Statement, "The statement does not return a result set");
  // Markers are numbered from 1: parameters_[0] binds to marker 1.
  for (std::size_t i = 0; i < parameters_.size(); ++i) stmt->Bind(static_cast<int>(i) + 1, parameters_[i]);
  result_ = connection_->TakeResultBuffer();
  stmt->FetchAll(result_);
  BuildFields();
  state_ = TDataSetState::dsBrowse;
  // SetPosition sets the flags only for an empty result; Bof is then forced true for every Open.
  SetPosition(0);
  bof_ = true;
}

void TADOQuery::BuildFields() {
  field_defs_.Clear();
  fields_.clear();
  const std::size_t n = result_.columns.size();
  // Room is reserved for all fields up front, so no TField moves while the cursor is open.
  field_defs_.Reserve(n);
  fields_.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const vesk::db::ColumnInfo& c = result_.columns[i];
    const vesk::db::DeclaredType dt = vesk::db::FieldTypeFromDeclared(c.declaredType);
    // An unknown declared type falls back to inferring the type from the fetched values.
    field_defs_.Add(dt.type == TFieldType::ftUnknown ? DefFromValues(c.name, result_, i)
                                                      : TFieldDef(c.name, dt.type, dt.size));
    fields_.emplace_back(*this, static_cast<int>(i), field_defs_[static_cast<int>(i)], c.baseTable.empty());
  }
}

void TADOQuery::Close() {
  // A closed cursor is closed again on the way out (a new text, the
  // destructor): then there is nothing to drop.
  if (state_ == TDataSetState::dsInactive && fields_.empty() && result_.RowCount() == 0 && result_.columns.empty())
    return;
  state_ = TDataSetState::dsInactive;
  // The buffer is moved to the connection, then reset because the moved-from object's state is not
  // specified.
  if (connection_) connection_->ReturnResultBuffer(std::move(result_));
  result_ = vesk::db::ResultSet();
  field_defs_.Clear();
  fields_.clear();
  edit_row_.clear();
  modified_.clear();
  target_.reset();
  current_ = 0;
  // A closed cursor reports both Bof and Eof.
  bof_ = eof_ = true;
}

void TADOQuery::Requery() {
  Close();
  Open();
}

void TADOQuery::ConnectionClosing(bool destroyed) {
  Close();
  // Clearing the pointer keeps the destructor from calling DetachQuery on a connection that no
  // longer exists.
  if (destroyed) connection_ = nullptr;
}

void TADOQuery::CheckActive(const char* operation) const {
  if (!Active())
    throw DbError(ErrorCategory::Cursor, std::string("Cannot ") + operation + " a closed cursor");
}

// ---- navigation ----------------------------------------------------------------

int TADOQuery::RowCount() const { return static_cast<int>(result_.RowCount()); }

int TADOQuery::RecordCount() const { return Active() ? RowCount() : 0; }

void TADOQuery::SetPosition(int row) {
  const int count = RowCount();
  // Clamped to the range from 0 to count-1; on an empty result the upper bound is max(-1, 0) = 0.
  // Row 7 with 5 rows gives 4.
  current_ = std::clamp(row, 0, std::max(count - 1, 0));
  bof_ = count == 0;
  eof_ = count == 0;
}

void TADOQuery::CheckBrowseMode() {
  // Modified edits are posted and unmodified ones cancelled; a failing Post throws and leaves the
  // cursor in its edit state.
  if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) {
    if (Modified())
      Post();
    else
      Cancel();
  }
}

void TADOQuery::First() {
  CheckActive("move in");
  CheckBrowseMode();
  SetPosition(0);
  bof_ = true;
}

void TADOQuery::Last() {
  CheckActive("move in");
  CheckBrowseMode();
  SetPosition(RowCount() - 1);
  eof_ = true;
}

void TADOQuery::Next() {
  if (state_ != TDataSetState::dsBrowse) {  // browsing, the common case, needs neither
    CheckActive("move in");
    CheckBrowseMode();
  }
  if (current_ + 1 < RowCount()) {
    ++current_;
    bof_ = eof_ = false;
  } else {
    // On the last row, Next stays in place and only sets Eof.
    eof_ = true;
  }
}

void TADOQuery::Prior() {
  CheckActive("move in");
  CheckBrowseMode();
  // The RowCount check keeps an empty cursor from stepping back.
  if (current_ > 0 && RowCount() > 0) {
    --current_;
    bof_ = eof_ = false;
  } else {
    bof_ = true;
  }
}

int TADOQuery::MoveBy(int distance) {
  CheckActive("move in");
  CheckBrowseMode();
  const int from = current_;
  const int count = RowCount();
  // Worked example: current 2, 5 rows, distance 10 gives target 12, clamped to 4 with Eof set, and
  // MoveBy returns 2.
  const long target = static_cast<long>(current_) + distance;
  // On an empty cursor nothing moves and the flags are left as they were.
  if (count == 0) return 0;
  SetPosition(static_cast<int>(std::clamp<long>(target, 0, count - 1)));
  bof_ = target < 0;
  eof_ = target >= count;
  return current_ - from;
}

int TADOQuery::RecNo() const {
  // A record being inserted has no number.
  if (!Active() || state_ == TDataSetState::dsInsert || RowCount() == 0) return 0;
  return current_ + 1;
}

void TADOQuery::SetRecNo(int recNo) {
  CheckActive("move in");
  CheckBrowseMode();
  // recNo is 1-based, so the valid range is 1 to RowCount.
  if (recNo < 1 || recNo > RowCount())
    throw DbError(ErrorCategory::Cursor, "Record number " + std::to_string(recNo) + " is out of range (the cursor has " +
                                             std::to_string(RowCount()) + " records)");
  SetPosition(recNo - 1);
  bof_ = eof_ = false;
}

// ---- fields ---------------------------------------------------------------------

TField& TADOQuery::Fields(int index) {
  if (index < 0 || index >= FieldCount())
    throw DbError(ErrorCategory::Cursor, "Field index " + std::to_string(index) +
                                             " is out of range (the cursor has " + std::to_string(FieldCount()) +
                                             " fields" + (Active() ? "" : ", it is closed") + ")");
  return fields_[static_cast<std::size_t>(index)];
}

TField* TADOQuery::FindField(std::string_view name) {
  const int i = field_defs_.IndexOf(name);
  return i < 0 ? nullptr : &fields_[static_cast<std::size_t>(i)];
}

TField& TADOQuery::FieldByName(std::string_view name) {
  if (TField* f = FindField(name)) return *f;
  throw DbError(ErrorCategory::Cursor, "Field '" + std::string(name) + "' not found");
}

void TADOQuery::GetFieldNames(TStrings& list) const {
  list.Clear();
  for (int i = 0; i < field_defs_.Count(); ++i) list.Add(field_defs_[i].Name());
}

Variant TADOQuery::StoredValue(int index) const {
  // While editing or inserting, the unposted buffer values are returned.
  if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert)
    return edit_row_[static_cast<std::size_t>(index)];
  const vesk::db::Cell* cell = BrowseCell(index);
  return cell ? result_.ValueOf(*cell) : Variant();
}

// ---- locate ---------------------------------------------------------------------

bool TADOQuery::Locate(std::string_view fieldName, const Variant& value, TLocateOptions options) {
  CheckActive("locate in");
  CheckBrowseMode();
  const TField& field = FieldByName(fieldName);
  const TFieldType type = field.DataType();
  // Text and memo fields compare as text, honouring the options; every other type goes through
  // SameTypedValue.
  const bool textual = vesk::db::IsStringType(type) || type == TFieldType::ftMemo || type == TFieldType::ftFmtMemo;

  // The key in the field's kind; a key that cannot be of that kind matches
  // no record.
  Variant key;
  try {
    // A Null value stays a Null key; if the value cannot be converted, Locate returns false
    // without moving.
    if (!value.IsNull()) key = textual ? Variant(value.AsString()) : field.ToStored(value);
  } catch (const vesk::rtl::ConvertError&) {
    return false;
  }
  std::string keyText = key.AsString();
  // The key is uppercased once here, and keyChars gives the prefix length used for partial
  // matches.
  if (options.caseInsensitive) keyText = vesk::rtl::UpperCase(keyText);
  const std::size_t keyChars = vesk::rtl::Length(keyText);

  const int count = RowCount();
  const auto column = static_cast<std::size_t>(field.Index());
  for (int row = 0; row < count; ++row) {
    const Variant stored = result_.Value(static_cast<std::size_t>(row), column);
    bool match = false;
    if (key.IsNull() || stored.IsNull()) {
      // Null matches only Null.
      match = key.IsNull() && stored.IsNull();
    } else if (textual) {
      std::string text = field.FromStored(stored).AsString();
      if (options.caseInsensitive) text = vesk::rtl::UpperCase(text);
      // With partialKey, the first keyChars characters are compared (Copy counts from 1): key "AB"
      // matches "ABC" but not "A".
      match = options.partialKey ? vesk::rtl::Copy(text, 1, keyChars) == keyText : text == keyText;
    } else {
      match = SameTypedValue(field, stored, key);
    }
    if (match) {
      // The matching row becomes current and both Bof and Eof are cleared.
      SetPosition(row);
      bof_ = eof_ = false;
      return true;
    }
  }
  // With no match the position stays, although CheckBrowseMode may already have posted or
  // cancelled an edit.
  return false;
}
