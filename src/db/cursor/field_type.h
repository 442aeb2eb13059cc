#pragma once

/// @file
/// Field data types with the VCL's names, and the field definitions of a cursor
/// (name, data type, size), which the script generators and the type mappings of
/// the library read.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

/// The data type of a field, with the declared SQL types that map to it.
enum class TFieldType {
  ftUnknown,     ///< no declared type (an expression)
  ftString,      ///< varchar(n), text(n): Size is n
  ftFixedChar,   ///< char(n)
  ftWideString,  ///< nvarchar(n)
  ftSmallint,    ///< smallint, byte, tinyint
  ftInteger,     ///< int, integer, long
  ftWord,        ///< unsigned 16-bit integer
  ftLargeint,    ///< bigint
  ftAutoInc,     ///< counter, autoincrement
  ftBoolean,     ///< bit, boolean, logical, yesno
  ftFloat,       ///< float, real, double, single
  ftCurrency,    ///< money, currency
  ftBCD,         ///< numeric, decimal
  ftDate,        ///< date
  ftTime,        ///< time
  ftDateTime,    ///< datetime, timestamp
  ftMemo,        ///< memo, text, ntext, longtext, clob
  ftBlob,        ///< image, blob, longbinary, varbinary, binary, oleobject
  ftBytes,       ///< fixed-length bytes
  ftVarBytes,    ///< variable-length bytes
  ftGraphic,     ///< a picture
  ftFmtMemo,     ///< formatted memo
  ftTypedBinary, ///< typed binary
};

namespace vesk::db {

/// Kinds that read and write as the same value class.
bool IsStringType(TFieldType t);    ///< ftString, ftFixedChar, ftWideString
bool IsIntegerType(TFieldType t);   ///< ftSmallint, ftInteger, ftWord, ftLargeint, ftAutoInc
bool IsFloatType(TFieldType t);     ///< ftFloat, ftCurrency, ftBCD
bool IsDateTimeType(TFieldType t);  ///< ftDate, ftTime, ftDateTime
bool IsBlobType(TFieldType t);      ///< ftMemo, ftBlob and the binary kinds (not compared on update)

/// The field type and size of a column from its declared type. An empty text
/// (an expression without a declared type) gives ftUnknown, and the caller
/// decides from the values; an unknown name follows SQLite's affinity rules.
/// Sizes: n of varchar(n)/char(n)/nvarchar(n)/text(n), 255 for those without n,
/// 0 for every other type.
struct DeclaredType {
  TFieldType type = TFieldType::ftUnknown;  ///< ftUnknown for an empty declared type
  int size = 0;                             ///< characters of a text type, else 0
};
/// The DeclaredType of the declared type text `declared`.
DeclaredType FieldTypeFromDeclared(std::string_view declared);

/// English name of a type for messages ("String", "Integer", ...).
const char* FieldTypeName(TFieldType t);

}  // namespace vesk::db

/// The definition of one field of a cursor: name, data type and size.
class TFieldDef {
 public:
  /// A definition of field `name`.
  TFieldDef(std::string name, TFieldType type, int size)
      : name_(std::move(name)), type_(type), size_(size) {}

  /// The field's name.
  const std::string& Name() const { return name_; }
  /// The field's data type.
  TFieldType DataType() const { return type_; }
  /// Characters for the string kinds, 0 for the others.
  int Size() const { return size_; }

 private:
  std::string name_;
  TFieldType type_;
  int size_;
};

/// The field definitions of a cursor, in field order.
class TFieldDefs {
 public:
  /// The number of definitions.
  int Count() const { return static_cast<int>(defs_.size()); }
  /// Definition `index` (0-based); vesk::db::DbError outside 0..Count()-1.
  const TFieldDef& Items(int index) const;
  /// The same as Items.
  const TFieldDef& operator[](int index) const { return Items(index); }
  /// Position of the field named `name` ignoring letter case, -1 when none.
  int IndexOf(std::string_view name) const;

  /// Removes every definition.
  void Clear() { defs_.clear(); }
  /// Appends `def`.
  void Add(TFieldDef def) { defs_.push_back(std::move(def)); }
  /// Makes room for `count` definitions at once.
  void Reserve(std::size_t count) { defs_.reserve(count); }

 private:
  std::vector<TFieldDef> defs_;
};
