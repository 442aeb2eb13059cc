#pragma once

/// @file
/// A whole fetched result, kept compact: numbers inline in 16-byte cells,
/// texts and bytes in one byte arena. Filling it costs no allocation per value,
/// and moving cells when the vector grows is a plain copy; a value becomes a
/// Variant only when it is read.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "rtl/variant.h"

namespace vesk::db {

/// One result column as the engine describes it.
struct ColumnInfo {
  std::string name;          ///< name in the result (alias when given)
  std::string declaredType;  ///< declared type of the base column, "" for an expression
  std::string baseTable;     ///< table the column comes from, "" for an expression
  std::string baseColumn;    ///< its name in that table
  ///@{
  /// Where the table lives, "" when the engine does not say: SQLite's database
  /// name ("main", "temp", an attached one); ODBC's schema and catalog.
  std::string baseSchema;
  std::string baseCatalog;
  ///@}
};

/// One stored value in the engine's storage classes.
struct Cell {
  /// The storage class of a value.
  enum class Kind : std::uint8_t { Null, Int, Float, Text, Blob };
  Kind kind = Kind::Null;  ///< the value's storage class
  std::uint32_t size = 0;  ///< bytes of a text or blob
  union {
    std::int64_t i = 0;    ///< an Int value
    double f;              ///< a Float value
    std::uint64_t offset;  ///< where a text or blob starts in the arena
  };
};

/// The rows a cursor fetched. Part of the cursor's workings, installed because
/// query.h holds one; modules read values through TField.
class ResultSet {
 public:
  /// The result's columns.
  std::vector<ColumnInfo> columns;

  /// The number of complete rows.
  std::size_t RowCount() const { return rows_; }
  /// The number of columns.
  std::size_t ColumnCount() const { return columns.size(); }
  /// Drops the rows (the columns stay); the memory is kept for the next fill.
  void ClearRows();
  /// Bytes held for cells and arena, used or not.
  std::size_t CapacityBytes() const { return cells_.capacity() * sizeof(Cell) + bytes_.capacity(); }

  ///@{
  /// Filling: ColumnCount() values, then EndRow.
  void AppendNull() { cells_.emplace_back(); }
  void AppendInt(std::int64_t v) {
    Cell& c = cells_.emplace_back();
    c.kind = Cell::Kind::Int;
    c.i = v;
  }
  void AppendFloat(double v) {
    Cell& c = cells_.emplace_back();
    c.kind = Cell::Kind::Float;
    c.f = v;
  }
  void AppendText(std::string_view text) { AppendBytes(Cell::Kind::Text, text.data(), text.size()); }
  void AppendBlob(const void* data, std::size_t size) { AppendBytes(Cell::Kind::Blob, data, size); }
  ///@}
  /// A Variant in storage form: Bool as 1/0, DateTime as its OLE date.
  void AppendValue(const Variant& v);
  /// Ends the row being filled.
  void EndRow() { ++rows_; }

  /// The cell of `row` and `column`, both from 0 (not checked).
  const Cell& At(std::size_t row, std::size_t column) const { return cells_[row * columns.size() + column]; }
  /// The bytes of a text or blob cell.
  std::string_view BytesOf(const Cell& c) const { return std::string_view(bytes_).substr(c.offset, c.size); }
  /// The value of `row` and `column` in storage form.
  Variant Value(std::size_t row, std::size_t column) const;
  /// The value of cell `c` in storage form.
  Variant ValueOf(const Cell& c) const;
  /// The values of `row` in storage form.
  std::vector<Variant> Row(std::size_t row) const;

  ///@{
  /// Editing the fetched rows (the arena keeps replaced bytes until cleared).
  void SetRow(std::size_t row, const std::vector<Variant>& values);
  void InsertRow(std::size_t row, const std::vector<Variant>& values);
  void EraseRow(std::size_t row);
  ///@}

 private:
  void AppendBytes(Cell::Kind kind, const void* data, std::size_t size);
  Cell MakeCell(const Variant& v);

  std::vector<Cell> cells_;
  std::string bytes_;
  std::size_t rows_ = 0;
};

}  // namespace vesk::db
