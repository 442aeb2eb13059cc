/*
 * Stores fetched rows as one flat, row-major vector of cells, with text and blob bytes appended to
 * a shared arena string that cells point into by offset and size. Rows are filled through the
 * Append methods and EndRow, and each cell becomes a Variant only when it is read. Edits build
 * replacement cells with MakeCell; replaced bytes stay in the arena until ClearRows.
 */
#include "db/cursor/result_set.h"

#include <limits>
#include <stdexcept>

namespace vesk::db {

void ResultSet::ClearRows() {
  cells_.clear();
  bytes_.clear();
  rows_ = 0;
}

void ResultSet::AppendBytes(Cell::Kind kind, const void* data, std::size_t size) {
  // Cell::size is 32-bit, so a longer value is rejected before any cell is added.
  if (size > std::numeric_limits<std::uint32_t>::max())
    throw std::length_error("A value of " + std::to_string(size) + " bytes is too large for a cursor");
  Cell& c = cells_.emplace_back();
  c.kind = kind;
  c.size = static_cast<std::uint32_t>(size);
  // The offset is taken before appending, so it marks where this value's bytes begin.
  c.offset = bytes_.size();
  bytes_.append(static_cast<const char*>(data), size);
}

Cell ResultSet::MakeCell(const Variant& v) {
  // The value is appended as an ordinary cell and then popped off; its bytes stay in the arena, so
  // the returned cell's offset still points at them.
  AppendValue(v);
  const Cell c = cells_.back();
  cells_.pop_back();
  return c;
}

void ResultSet::AppendValue(const Variant& v) {
  switch (v.kind()) {
    case Variant::Kind::Null: return AppendNull();
    case Variant::Kind::Int: return AppendInt(v.AsInt64());
    case Variant::Kind::Bool: return AppendInt(v.AsBoolean() ? 1 : 0);
    case Variant::Kind::Float: return AppendFloat(v.AsFloat());
    // Bool and DateTime keep no kind of their own, so ValueOf returns them as Int and Float.
    case Variant::Kind::DateTime: return AppendFloat(v.AsDateTime().Value());
    case Variant::Kind::Text: return AppendText(v.AsString());
    case Variant::Kind::Blob: {
      const Bytes b = v.AsBytes();
      return AppendBlob(b.data(), b.size());
    }
  }
}

Variant ResultSet::ValueOf(const Cell& c) const {
  switch (c.kind) {
    case Cell::Kind::Null: return {};
    case Cell::Kind::Int: return Variant(c.i);
    case Cell::Kind::Float: return Variant(c.f);
    case Cell::Kind::Text: return Variant(std::string(BytesOf(c)));
    case Cell::Kind::Blob: {
      const std::string_view b = BytesOf(c);
      return Variant(Bytes(b.begin(), b.end()));
    }
  }
  return {};
}

Variant ResultSet::Value(std::size_t row, std::size_t column) const { return ValueOf(At(row, column)); }

std::vector<Variant> ResultSet::Row(std::size_t row) const {
  std::vector<Variant> values;
  values.reserve(columns.size());
  for (std::size_t c = 0; c < columns.size(); ++c) values.push_back(Value(row, c));
  return values;
}

void ResultSet::SetRow(std::size_t row, const std::vector<Variant>& values) {
  for (std::size_t c = 0; c < columns.size(); ++c) cells_[row * columns.size() + c] = MakeCell(values[c]);
}

void ResultSet::InsertRow(std::size_t row, const std::vector<Variant>& values) {
  std::vector<Cell> cells;
  cells.reserve(columns.size());
  for (std::size_t c = 0; c < columns.size(); ++c) cells.push_back(MakeCell(values[c]));
  // Cells are row-major, so with 3 columns, row 2 starts at cell 6.
  cells_.insert(cells_.begin() + static_cast<std::ptrdiff_t>(row * columns.size()), cells.begin(), cells.end());
  ++rows_;
}

void ResultSet::EraseRow(std::size_t row) {
  const auto first = cells_.begin() + static_cast<std::ptrdiff_t>(row * columns.size());
  cells_.erase(first, first + static_cast<std::ptrdiff_t>(columns.size()));
  --rows_;
}

}  // namespace vesk::db
