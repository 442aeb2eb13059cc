#pragma once

/// @file
/// TField: one column of a cursor, read and written on the cursor's current
/// record. Values convert the way the VCL's fields do (through Variant): null
/// reads as "", 0, false and date 0; a value that does not convert throws
/// vesk::rtl::ConvertError naming the value and the field. Nothing here crashes
/// on a wrong-type read.

#include <cstdint>
#include <string>
#include <string_view>

#include "db/cursor/field_type.h"
#include "rtl/ansi_string.h"
#include "rtl/date_time.h"
#include "rtl/stream.h"
#include "rtl/variant.h"

class TADOQuery;

/// One column of a cursor, read and written on the cursor's current record.
/// Owned by its cursor: valid until the cursor closes.
class TField {
 public:
  /// Made by the cursor when it opens; lives until it closes.
  TField(TADOQuery& owner, int index, const TFieldDef& def, bool readOnly);
  TField(const TField&) = delete;
  TField& operator=(const TField&) = delete;
  /// Moved only while its cursor makes its fields, before any is handed out.
  TField(TField&&) noexcept = default;

  /// The column's name in the result (its alias when given).
  const std::string& FieldName() const { return name_; }
  /// The column's data type.
  TFieldType DataType() const { return type_; }
  /// Characters for the string kinds, 0 for the others.
  int Size() const { return size_; }
  /// Position in the cursor, from 0.
  int Index() const { return index_; }
  /// True for columns that are not a base-table column (expressions); the
  /// setters throw DbError(Cursor) on them.
  bool ReadOnly() const { return read_only_; }

  /// True when the current record's value is null, or there is no current record.
  bool IsNull() const;

  // Readers. Date-times come back from the stored OLE date; a date-time column
  // holding text (written by another tool) is parsed, ISO (yyyy-mm-dd[ hh:nn:ss])
  // or in FormatSettings' order. A value that does not convert throws ConvertError.
  /// The value as text: date-times with DateTimeToStr, floats with FloatToStr,
  /// booleans "True"/"False".
  AnsiString AsString() const;
  /// The value as int: floats rounded; ConvertError beyond int.
  int AsInteger() const;
  /// The value as a 64-bit integer; floats rounded.
  std::int64_t AsLargeInt() const;
  /// The value as a float.
  double AsFloat() const;
  /// The value as a boolean: numbers are true when non-zero.
  bool AsBoolean() const;
  /// The value as a date-time.
  TDateTime AsDateTime() const;
  /// The value in the field's own kind: Int, Float, Bool, Text, Blob, DateTime
  /// or Null.
  Variant AsVariant() const;
  /// The same as AsVariant.
  Variant Value() const { return AsVariant(); }

  ///@{
  /// Writers: the cursor must be in edit or insert state (DbError(Cursor)
  /// otherwise). The value is converted to the field's kind at once, so a text
  /// that is not a number for an integer field throws ConvertError here and
  /// leaves the record unchanged.
  void SetAsString(std::string_view v);
  void SetAsInteger(int v);
  void SetAsLargeInt(std::int64_t v);
  void SetAsFloat(double v);
  void SetAsBoolean(bool v);
  void SetAsDateTime(TDateTime v);
  void SetAsVariant(const Variant& v);
  void SetValue(const Variant& v) { SetAsVariant(v); }
  ///@}
  /// Sets the value to null.
  void Clear();

  ///@{
  /// Blob and memo access: the whole value to and from streams and files.
  /// Loading takes the whole of `source` from its beginning and saving writes at
  /// the target's position, as the VCL's CopyFrom(stream, 0) does.
  void LoadFromStream(TStream& source);
  void SaveToStream(TStream& target) const;
  void LoadFromFile(const std::string& path);
  void SaveToFile(const std::string& path) const;
  ///@}

 private:
  friend class TADOQuery;

  // The current record's value in storage form (Null when there is none).
  Variant Stored() const;
  // A stored value read as this field's kind; a text that does not convert
  // stays text.
  Variant FromStored(const Variant& stored) const;
  // Converts `v` to the storage form of this field's kind (ConvertError when
  // it does not convert): texts, integers, OLE dates as floats, booleans as 1/0,
  // bytes.
  Variant ToStored(const Variant& v) const;

  TADOQuery* owner_;
  int index_;
  std::string name_;
  TFieldType type_;
  int size_;
  bool read_only_;
};
